#!/bin/sh
# Every shipped campaign level and puzzle can be won: the winning move lists kept in
# solutions.txt (one line per level, in the bot's order: "campaign 3 seed 2 moves T,L,D,...").
#
#   solutions.sh found TARNWICK_BOT SOLUTIONS K N
#     the bot still finds, for every N-th level from the K-th, exactly the kept line at its
#     seed, one of the seeds 1..4 that the bot's solutions command tries
#   solutions.sh replay TARNWICK TARNWICK_BOT SOLUTIONS K N
#     the kept lines of those levels, played by the program on a new player's play screen,
#     win their rounds (a list that presses items is played from the bot's script of it)
#
# After a change to a level, the rules or the solver: build/bin/tarnwick-bot solutions
# --out tests/bot/solutions.txt, and look at what changed.
set -eu
what="$1"
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/xdg"
fail() { echo "solutions: $*" >&2; exit 1; }

case "$what" in
found)
  bot="$1" kept="$2" k="$3" n="$4"
  "$bot" solutions --part "$k/$n" --threads 1 --check "$kept" --out "$work/found.txt" \
    > "$work/log.txt" || fail "part $k/$n: $(cat "$work/log.txt")"
  [ -s "$work/found.txt" ] || fail "part $k/$n holds no level"
  ;;
replay)
  game="$1" bot="$2" kept="$3" k="$4" n="$5"
  awk -v k="$k" -v n="$n" '(NR - 1) % n == k - 1' "$kept" > "$work/kept.txt"
  [ -s "$work/kept.txt" ] || fail "part $k/$n of $kept holds no line"
  while read -r mode id seedWord seed movesWord moves; do
    [ "$seedWord" = seed ] && [ "$movesWord" = moves ] && [ -n "$moves" ] ||
      fail "a malformed line: $mode $id $seedWord $seed $movesWord $moves"
    play="--moves $moves"
    case "$moves" in
    *I*)
      "$bot" script --moves "$moves" > "$work/$mode-$id.script" || fail "$mode $id: no script"
      play="--script $work/$mode-$id.script"
      ;;
    esac
    # shellcheck disable=SC2086 # $play is two words
    state=$("$game" --headless --mode "$mode" --level "$id" --seed "$seed" --skip-tutorials \
            --data-dir "$work/player-$mode-$id" $play --dump-state) ||
      fail "$mode $id seed $seed: the program exited $?"
    case "$state" in
    *'"result":"won"'*) ;;
    *) fail "$mode $id seed $seed: $moves does not win on the play screen: $state" ;;
    esac
  done < "$work/kept.txt"
  ;;
*)
  fail "usage: solutions.sh found|replay ..."
  ;;
esac
