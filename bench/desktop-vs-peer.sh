#!/bin/sh
# Side-by-side desktop measurement: Tarnwick's play screen and home menu against a packaged
# SDL2 falling-blocks game (Debian's blockattack) on its title screen, each in its own Xvfb
# 1080 x 1920 x 24 screen with software OpenGL, three runs each.
#
# Per run:
#   CPU per frame  CPU seconds of the process over a fixed window (WINDOW s, after SETTLE s of
#                  start-up) divided by the frames of that window at 60 fps. Both programs are
#                  paced to the display's 60 Hz (the peer with SDL_RENDER_VSYNC=1, Tarnwick by
#                  its own vsync or 60 Hz sleep); Tarnwick leaves out frames that would repeat
#                  the picture on screen, so this is the CPU per displayed frame for both.
#   peak memory    maximum resident set size of the whole run (GNU time).
#   first frame    launch to the first picture: Tarnwick prints the wall clock when its first
#                  frame has gone to the window (TARNWICK_REPORT_FIRST_FRAME=1); for the peer, the
#                  moment its window first maps (xdotool search --sync --onlyvisible).
# Prints every run, the medians and Tarnwick's ratios to the peer. Under Xvfb (no direct
# rendering) Tarnwick draws with its own software renderer; TARNWICK_RENDERER=opengl in the
# environment measures its OpenGL path instead.
#
# Usage: bench/desktop-vs-peer.sh [TARNWICK_BINARY]   (default: build/bin/tarnwick)
# Environment: RUNS (3), WINDOW (10), SETTLE (4). Needs xvfb-run, xdotool and GNU time; installs
# blockattack with apt-get when it is missing (the only place the project installs it).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build/bin/tarnwick}
runs=${RUNS:-3}
window=${WINDOW:-10}
settle=${SETTLE:-4}
peer=/usr/games/blockattack

[ -x "$bin" ] || { echo "desktop-vs-peer: no game at $bin (build it first)" >&2; exit 2; }
for tool in xvfb-run xdotool /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || { echo "desktop-vs-peer: $tool is missing" >&2; exit 2; }
done
if [ ! -x "$peer" ]; then
    echo "desktop-vs-peer: installing blockattack (the peer)" >&2
    if [ "$(id -u)" = 0 ]; then sudo=""; else sudo=sudo; fi
    $sudo apt-get install -y -qq blockattack >/dev/null || {
        echo "desktop-vs-peer: could not install blockattack" >&2
        exit 2
    }
fi

work=$(mktemp -d /tmp/desktop-vs-peer.XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
ticks=$(getconf CLK_TCK)

# A player past the first start: the home menu opens without the first-run connect dialog.
printf 'tap btn_green\nwait 1\n' >"$work/first-start.script"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$bin" --headless --no-splash --skip-tutorials \
    --data-dir "$work/player" --script "$work/first-start.script" >"$work/first-start.log" 2>&1 || {
    echo "desktop-vs-peer: the first start did not go through:" >&2
    cat "$work/first-start.log" >&2
    exit 2
}

# One run inside its own X server: measure.sh OUT KIND COMMAND...; writes "cpu rss first" to OUT.
cat >"$work/measure.sh" <<'EOF'
#!/bin/sh
set -u
out=$1; kind=$2; shift 2
total=$((SETTLE + WINDOW + 2))
start=$(date +%s.%N)
/usr/bin/time -f "%M" -o "$out.time" timeout -s TERM "$total" "$@" 2>"$out.err" >/dev/null &
timepid=$!
# The program under time and timeout.
pid=""
for _ in $(seq 100); do
    t=$(pgrep -P "$timepid" | head -n1)
    [ -n "$t" ] && pid=$(pgrep -P "$t" | head -n1)
    [ -n "$pid" ] && break
    sleep 0.05
done
first=""
if [ "$kind" = peer ] && [ -n "$pid" ]; then
    xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1 && first=$(date +%s.%N)
fi
cpu() { awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0; }
now=$(date +%s.%N)
sleep "$(awk -v s="$start" -v n="$now" -v w="$SETTLE" 'BEGIN { d = s + w - n; print (d > 0 ? d : 0) }')"
c0=$(cpu)
sleep "$WINDOW"
c1=$(cpu)
wait "$timepid" 2>/dev/null
if [ "$kind" = game ]; then
    first=$(sed -n 's/^tarnwick: first frame drawn at //p' "$out.err" | head -n1)
fi
rss=$(tail -n1 "$out.time")
awk -v c0="$c0" -v c1="$c1" -v t="$TICKS" -v w="$WINDOW" -v rss="$rss" -v s="$start" \
    -v f="${first:-}" 'BEGIN {
        cpu = (c1 - c0) / t / (w * 60) * 1000          # ms of CPU per 60 Hz frame
        ff = f == "" ? -1 : f - s  # -1: no first frame seen
        printf "%.3f %.1f %.3f\n", cpu, rss / 1024, ff }' >"$out"
EOF
chmod +x "$work/measure.sh"
export SETTLE="$settle" WINDOW="$window" TICKS="$ticks"

run() {  # run LABEL KIND COMMAND...
    label=$1; kind=$2; shift 2
    i=1
    while [ "$i" -le "$runs" ]; do
        rm -rf "$work/data"
        cp -r "$work/player" "$work/data"
        out="$work/$label.$i"
        env SDL_AUDIODRIVER=dummy SDL_RENDER_VSYNC=1 LIBGL_ALWAYS_SOFTWARE=1 \
            TARNWICK_REPORT_FIRST_FRAME=1 HOME="$work/home" \
            xvfb-run -a -s "-screen 0 1080x1920x24" "$work/measure.sh" "$out" "$kind" "$@"
        printf '%-6s run %d: CPU %s ms/frame, peak %s MiB, first frame %s s\n' "$label" "$i" \
            $(cat "$out")
        i=$((i + 1))
    done
}

mkdir -p "$work/home"
run peer peer "$peer"
run play game "$bin" --no-splash --skip-tutorials --data-dir "$work/data" --mode single
run home game "$bin" --no-splash --skip-tutorials --data-dir "$work/data"

median() {  # median LABEL COLUMN
    for f in "$work/$1".[0-9]*; do
        case $f in *.time | *.err) ;; *) awk -v c="$2" '{ print $c }' "$f" ;; esac
    done | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo
printf '%-6s %16s %14s %16s\n' "" "CPU ms/frame" "peak MiB" "first frame s"
for label in peer play home; do
    printf '%-6s %16s %14s %16s\n' "$label" "$(median $label 1)" "$(median $label 2)" \
        "$(median $label 3)"
done
echo
for label in play home; do
    awk -v c="$(median $label 1)" -v pc="$(median peer 1)" -v m="$(median $label 2)" \
        -v pm="$(median peer 2)" -v f="$(median $label 3)" -v pf="$(median peer 3)" \
        -v l="$label" 'BEGIN {
            first = (pf > 0 && f >= 0) ? sprintf("%.2fx", f / pf) : "n/a"
            printf "%s / peer: CPU %.2fx (target <= 0.5), peak memory %.2fx (target <= 0.75), first frame %s (target <= 1)\n",
                l, c / pc, m / pm, first }'
done
