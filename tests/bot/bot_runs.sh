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

# Greedy play cannot clear this board on its pieces alone; with the new player's items it can,
# and the list that presses them is played from the bot's script, taps on the item bar and all.
code=0
"$bot" solve --level 18 --seed 3 --beam 1 --items off > /dev/null || code=$?
[ "$code" -eq 1 ] || fail "campaign 18 seed 3 is won by greedy play without items (exit $code)"
out=$("$bot" solve --level 18 --seed 3 --beam 1 --script "$work/items.script") ||
  fail "campaign 18 seed 3 with items: $out"
printf '%s' "$out" | grep -q "items\{0,1\} used" || fail "no item was used: $out"
grep -q '^tap gem[0-9]' "$work/items.script" || fail "no item press in: $(cat "$work/items.script")"
state=$("$game" --headless --mode campaign --level 18 --seed 3 --skip-tutorials \
        --data-dir "$work/player-items" --script "$work/items.script" --dump-state) ||
  fail "the items' script: the program exited $?"
printf '%s' "$state" | grep -q '"result":"won"' ||
  fail "the items' script does not win on the play screen: $state"
printf '%s' "$state" | grep -q '"items":{"1":3,"2":2,"3":2,' &&
  fail "the player's items were not spent: $state"

# A combo of five within twelve pieces is out of a narrow search's reach; the open target is named.
code=0
out=$("$bot" solve --level 44 --seed 1 --beam 2) || code=$?
[ "$code" -eq 1 ] || fail "an unsolvable budget exits $code: $out"
printf '%s' "$out" | grep -q "no solution within the budget" || fail "no verdict: $out"
printf '%s' "$out" | grep -q "^open: combo" || fail "the open target is not named: $out"

for bad in "" "solve" "solve --level x" "solve --level 1 --puzzle 1" "solve --level 99999" \
           "solve --level 1 --items some" "play --level 1 --strategy random" "report --seeds 0" \
           "solutions --part 0/3" "solutions --part 4/3" "script" "script --moves T,X" "fly"; do
  code=0
  $bot $bad > /dev/null 2>&1 || code=$?
  [ "$code" -eq 2 ] || fail "'$bad' exits $code, not 2"
done

out=$("$bot" play --level 1 --seeds 3 --strategy greedy) || fail "play exits $?"
printf '%s' "$out" | grep -q "^campaign 1, greedy: cleared [0-3] of 3" || fail "play: $out"
echo "bot_runs: all cases pass"
