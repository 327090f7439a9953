#!/bin/sh
# Scripted rounds of the real program: the same seed and moves give the same final state,
# headless and in a window (offscreen driver); a stored board is laid before the first piece;
# a bad board file is refused with a message.
set -eu
bin="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The runs keep their player files to themselves, away from the real player's. Each starts on
# a new player's record, whose first round would open with the tutorial: they skip it.
export XDG_DATA_HOME="$work/data"

moves="T,L,D,R,D,T,D,D,L,L,D,R,R,D,T,T,D,L,D,D"
"$bin" --headless --seed 42 --skip-tutorials --moves "$moves" --dump-state > "$work/a.json"
"$bin" --headless --seed 42 --skip-tutorials --moves "$moves" --dump-state > "$work/b.json"
cmp "$work/a.json" "$work/b.json"
SDL_VIDEODRIVER=offscreen "$bin" --seed 42 --skip-tutorials --moves "$moves" --dump-state \
  > "$work/window.json"
cmp "$work/a.json" "$work/window.json"
grep -q '"mode":0' "$work/a.json"

# Two 1s in the bottom-left corner; a piece dropped on them is read from the dump.
printf '[[0,0,0,0,0,0],[1,0,0,0,0,0],[201,0,0,0,0,5]]' > "$work/board.json"
"$bin" --headless --seed 3 --skip-tutorials --quit-after 1 --board "$work/board.json" --dump-state \
  > "$work/board-out.json"
grep -q '\[201,0,0,0,0,5\]' "$work/board-out.json"
grep -q '\[1,0,0,0,0,0\]' "$work/board-out.json"

# A byte-order mark before the board is fine.
printf '\357\273\277[[0,0,0,0,0,0],[1,0,0,0,0,0],[201,0,0,0,0,5]]' > "$work/bom.json"
"$bin" --headless --seed 3 --skip-tutorials --quit-after 1 --board "$work/bom.json" --dump-state \
  > "$work/bom-out.json"
cmp "$work/board-out.json" "$work/bom-out.json"

# Bad boards are refused with a message saying what is wrong, whichever way they are bad.
refused() {
  printf '%s' "$1" > "$work/bad.json"
  if "$bin" --headless --quit-after 1 --board "$work/bad.json" 2> "$work/err.txt"; then
    echo "accepted a bad board: $1"; exit 1
  fi
  grep -q "$2" "$work/err.txt"
}
refused '[[1,2,"x"]]' "board cells"
refused '[[1,2,3,4,5,6,7]]' "more than 6 cells"
refused '[[0],[0],[0],[0],[0],[0],[0],[0],[0],[0]]' "more than 9 rows"
refused '[[100,0,0]]' "a lock needs a stone"
refused '[[13]]' "board cells"

# Top-kind stones whose group carries a forced-piece effect: the round goes on with a piece
# (it used to freeze with none, and a run without --quit-after never ended).
printf '[[12,0,0,0,0,0],[12,0,0,0,0,0],[11,0,0,0,0,0],[11,0,0,0,0,0],[11,0,0,0,0,0],[11,0,0,0,0,0]]' > "$work/high.json"
timeout 60 "$bin" --headless --seed 1 --skip-tutorials --moves R,R,R,T,R,D,T,D --board "$work/high.json" \
  --dump-state > "$work/high-out.json"
grep -q '"piece":\[{' "$work/high-out.json"
echo "scripted runs agree"
