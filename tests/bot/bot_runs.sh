#!/bin/sh
# The bot's move lists played by the program itself: for each level and seed, the bot's
# solution, given to `tarnwick --headless --moves`, must end the round won. Then the bot's
# exit codes: 1 for no solution within the budget, 2 for a bad command line.
# Usage: bot_runs.sh TARNWICK TARNWICK_BOT
set -eu
game="$1"
bot="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/xdg"
fail() { echo "bot_runs: $*" >&2; exit 1; }

# mode level seed: campaign 9 has a clock, puzzle 5 deals the puzzles' close kinds.
for run in "campaign 1 1" "campaign 1 4" "campaign 2 3" "campaign 6 2" "campaign 9 1" \
           "puzzle 5 3"; do
  set -- $run
  flag=--level
  [ "$1" = puzzle ] && flag=--puzzle
  out=$("$bot" solve $flag "$2" --seed "$3") || fail "$run: not solved: $out"
  moves=$(printf '%s\n' "$out" | sed -n 's/^moves: //p')
  [ -n "$moves" ] || fail "$run: no move list in: $out"
  state=$("$game" --headless --mode "$1" --level "$2" --seed "$3" --skip-tutorials \
          --data-dir "$work/player-$1-$2-$3" --moves "$moves" --dump-state) ||
    fail "$run: the program exited $?"
  printf '%s' "$state" | grep -q '"result":"won"' ||
    fail "$run: $moves does not win on the play screen: $state"
done

# A combo of five within twelve pieces is out of a narrow search's reach; the open target is named.
code=0
out=$("$bot" solve --level 44 --seed 1 --beam 2) || code=$?
[ "$code" -eq 1 ] || fail "an unsolvable budget exits $code: $out"
printf '%s' "$out" | grep -q "no solution within the budget" || fail "no verdict: $out"
printf '%s' "$out" | grep -q "^open: combo" || fail "the open target is not named: $out"

for bad in "" "solve" "solve --level x" "solve --level 1 --puzzle 1" "solve --level 99999" \
           "play --level 1 --strategy random" "report --seeds 0" "fly"; do
  code=0
  $bot $bad > /dev/null 2>&1 || code=$?
  [ "$code" -eq 2 ] || fail "'$bad' exits $code, not 2"
done

out=$("$bot" play --level 1 --seeds 3 --strategy greedy) || fail "play exits $?"
printf '%s' "$out" | grep -q "^campaign 1, greedy: cleared [0-3] of 3" || fail "play: $out"
echo "bot_runs: all cases pass"
