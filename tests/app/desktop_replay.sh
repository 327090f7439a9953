#!/bin/sh
# A round played in a real window with a real mouse and keyboard, recorded, and played back
# headless to the same end state. The window runs under a virtual X server and the input comes
# from xdotool, through the X server and SDL as a player's would: taps, drags and arrow keys.
# Usage: desktop_replay.sh TARNWICK  (skips with 77 when xvfb-run or xdotool is missing)
set -eu
game="$1"
for tool in xvfb-run xdotool; do
  command -v "$tool" > /dev/null 2>&1 || { echo "desktop_replay: no $tool, skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/xdg" SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
fail() { echo "desktop_replay: $*" >&2; exit 1; }

# Inside the X server: the game records while xdotool plays. The window is 540 x 960, half the
# design size, so the board's touch area (design 540, 700, y up) is at pixel (270, 610).
cat > "$work/play.sh" <<'PLAY'
set -eu
game="$1" work="$2"
"$game" --record "$work/round.rec" --mode single --seed 1 --skip-tutorials --no-splash \
  --data-dir "$work/recording" --quit-after 6 --dump-state > "$work/recorded.txt" &
pid=$!
window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
# No window manager runs here: focus is given straight to the window for the keys.
xdotool windowfocus --sync "$window"
sleep 1  # the loading screen gives way to the board
at() { xdotool mousemove --window "$window" "$1" "$2"; }
drag() {  # from x1 y1 through x2 y2: a finger's drag, one move a frame or so
  at "$1" "$2"; xdotool mousedown 1; sleep 0.05
  at $((($1 + $3) / 2)) $((($2 + $4) / 2)); sleep 0.05
  at "$3" "$4"; sleep 0.05; xdotool mouseup 1; sleep 0.3
}
at 270 610; xdotool click 1; sleep 0.3   # a tap turns the piece
drag 270 610 230 610                     # one column left
xdotool key Right; sleep 0.1
xdotool key Down; sleep 0.8              # dropped; the board settles
drag 270 540 270 660                     # a drag down drops the next piece
sleep 0.8
xdotool key Up; sleep 0.1
xdotool key Left; sleep 0.1
xdotool key space; sleep 0.1
xdotool key Down
wait "$pid"
PLAY
xvfb-run -a -s "-screen 0 1080x1920x24" sh "$work/play.sh" "$game" "$work" \
  > "$work/x.txt" 2>&1 || fail "the recorded run failed: $(cat "$work/x.txt")"

rec="$work/round.rec"
for line in '^mode single$' '^seed 1$' ' touch began 0 ' ' touch moved 0 ' ' key 1001 1$' \
            ' end$'; do
  grep -q "$line" "$rec" || fail "the recording lacks '$line': $(cat "$rec")"
done
# The input reached the round: its board is not the one the round keeps without a player.
board() { sed 's/.*"board":\(\[[][0-9,]*\]\).*/\1/' "$1"; }
"$game" --headless --mode single --seed 1 --skip-tutorials --no-splash --data-dir "$work/idle" \
  --quit-after 6 --dump-state > "$work/idle.txt" || fail "the run without input exited $?"
[ "$(board "$work/recorded.txt")" != "$(board "$work/idle.txt")" ] ||
  fail "the window's input did not reach the round: $(cat "$work/recorded.txt")"

"$game" --headless --replay "$rec" --data-dir "$work/replay" --dump-state > "$work/replayed.txt" ||
  fail "the headless replay exited $?"
cmp -s "$work/recorded.txt" "$work/replayed.txt" ||
  fail "the replay ends elsewhere:
recorded: $(cat "$work/recorded.txt")
replayed: $(cat "$work/replayed.txt")"
echo "desktop_replay: $(grep -c ' touch \| key ' "$rec") inputs, the same state headless"
