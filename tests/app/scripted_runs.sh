#!/bin/sh
# Scripted rounds of the real program: the same seed and moves give the same final state,
# headless and in a window (offscreen driver); a stored board is laid before the first piece;
# a bad board file is refused with a message.
set -eu
bin="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The runs keep their player files to themselves, away from the real player's.
export XDG_DATA_HOME="$work/data"

moves="T,L,D,R,D,T,D,D,L,L,D,R,R,D,T,T,D,L,D,D"
"$bin" --headless --seed 42 --moves "$moves" --dump-state > "$work/a.json"
"$bin" --headless --seed 42 --moves "$moves" --dump-state > "$work/b.json"
cmp "$work/a.json" "$work/b.json"
SDL_VIDEODRIVER=offscreen "$bin" --seed 42 --moves "$moves" --dump-state > "$work/window.json"
cmp "$work/a.json" "$work/window.json"
grep -q '"mode":0' "$work/a.json"

# Two 1s in the bottom-left corner; a piece dropped on them is read from the dump.
printf '[[0,0,0,0,0,0],[1,0,0,0,0,0],[201,0,0,0,0,5]]' > "$work/board.json"
"$bin" --headless --seed 3 --quit-after 1 --board "$work/board.json" --dump-state > "$work/board-out.json"
grep -q '\[201,0,0,0,0,5\]' "$work/board-out.json"
grep -q '\[1,0,0,0,0,0\]' "$work/board-out.json"

printf '[[1,2,"x"]]' > "$work/bad.json"
if "$bin" --headless --quit-after 1 --board "$work/bad.json" 2> "$work/err.txt"; then exit 1; fi
grep -q "board cells" "$work/err.txt"
echo "scripted runs agree"
