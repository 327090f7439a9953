#!/bin/sh
# The desktop draws a frame in parts over the picture its window keeps. Through menus, a
# popup, the item ring, a round with moves and the pause screen, pictures taken on the way
# must be byte for byte those of the same run with every frame drawn whole
# (TARNWICK_DRAW_WHOLE=1): with the software renderer the virtual X server (no direct
# rendering) gets by default, and with OpenGL both on EGL keeping the window's picture and on
# GLX with the renderer's canvas; and a machine without EGL, or whose EGL cannot open the
# window, draws on GLX.
# Skipped (77) without xvfb-run.
set -eu
bin=$1
command -v xvfb-run >/dev/null 2>&1 || { echo "no xvfb-run: skipped"; exit 77; }
# The test runner picks the offscreen driver where there is no display; these runs want the
# virtual X server's window.
unset SDL_VIDEODRIVER
work=$(mktemp -d "${TMPDIR:-/tmp}/desktop-parts.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "desktop_parts: $*" >&2; exit 1; }

# Past the first start, so the run opens on the home menu.
printf 'tap btn_green\nwait 1\n' > "$work/first.txt"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$bin" --headless --no-splash --skip-tutorials \
  --data-dir "$work/player" --script "$work/first.txt" > /dev/null 2>&1 ||
  fail "the first start did not go through"

run() {  # run NAME [VAR=VALUE...]: the pictures of one run in $work/NAME/
  name=$1; shift
  mkdir -p "$work/$name"
  rm -rf "$work/data"; cp -r "$work/player" "$work/data"
  sed "s|@|$work/$name/|" > "$work/$name.txt" <<'SCRIPT'
wait 1
shot @home.png
tap sp_pvp
wait 0.4
shot @notice.png
tap sp_ok
tap sp_single
wait 0.5
shot @ring.png
tap sp_ok
wait 1
move L
move T
wait 0.3
shot @round.png
move D
wait 1
shot @dropped.png
tap btn_pause
wait 0.4
shot @pause.png
SCRIPT
  env "$@" SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1080x1920x24" \
    "$bin" --no-splash --skip-tutorials --seed 7 --data-dir "$work/data" \
    --script "$work/$name.txt" > "$work/$name.log" 2>&1 ||
    fail "the $name run failed: $(cat "$work/$name.log")"
}

shots="home notice ring round dropped pause"
run sw-parts
run sw-whole TARNWICK_DRAW_WHOLE=1
grep -q "drawing in software: the X server offers no direct rendering" "$work/sw-parts.log" ||
  fail "the virtual X server's window was not drawn in software: $(cat "$work/sw-parts.log")"
for shot in $shots; do
  [ -s "$work/sw-parts/$shot.png" ] || fail "software: no picture $shot"
  cmp -s "$work/sw-parts/$shot.png" "$work/sw-whole/$shot.png" ||
    fail "software: the $shot picture drawn in parts differs from the one drawn whole"
done

for mode in egl glx; do
  if [ $mode = egl ]; then flag=1; else flag=0; fi
  run "$mode-parts" SDL_VIDEO_X11_FORCE_EGL=$flag TARNWICK_RENDERER=opengl
  run "$mode-whole" SDL_VIDEO_X11_FORCE_EGL=$flag TARNWICK_RENDERER=opengl TARNWICK_DRAW_WHOLE=1
  for shot in $shots; do
    [ -s "$work/$mode-parts/$shot.png" ] || fail "$mode: no picture $shot"
    cmp -s "$work/$mode-parts/$shot.png" "$work/$mode-whole/$shot.png" ||
      fail "$mode: the $shot picture drawn in parts differs from the one drawn whole"
  done
done
# Without an EGL library the game does not try EGL; with one that cannot open the window (a
# library that is not EGL) it says so, starts SDL's video again on GLX and goes on. Either way
# it draws what GLX draws.
run no-egl SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so TARNWICK_RENDERER=opengl
run bad-egl SDL_VIDEO_EGL_DRIVER=libc.so.6 TARNWICK_RENDERER=opengl
grep -q "trying again without EGL" "$work/no-egl.log" && fail "EGL tried without a library"
grep -q "trying again without EGL" "$work/bad-egl.log" || fail "no second try without EGL"
for run in no-egl bad-egl; do
  for shot in $shots; do
    cmp -s "$work/$run/$shot.png" "$work/glx-whole/$shot.png" ||
      fail "$run: the $shot picture differs from GLX's"
  done
done
echo "desktop_parts: the pictures drawn in parts are those drawn whole (software, EGL, GLX)"
