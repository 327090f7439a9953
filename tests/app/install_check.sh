#!/bin/sh
# The installed game: `cmake --install` into a fresh prefix, then the game started from a folder
# of its own finds its content there and draws what the build tree's program draws.
#   install_check.sh CMAKE BUILD_DIR BUILT_TARNWICK
set -eu
cmake="$1"
build="$2"
built="$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
id=io.tarnwick.Tarnwick
fail() { echo "install_check: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

# The game and its desktop files, and nothing else (no tests, tools, benchmarks or service).
(cd "$prefix" && find . ! -type d ! -path './share/tarnwick/content/*' | sort) > "$work/files"
printf '%s\n' ./bin/tarnwick "./share/applications/$id.desktop" \
  "./share/icons/hicolor/256x256/apps/$id.png" "./share/metainfo/$id.metainfo.xml" |
  sort > "$work/expected"
diff "$work/expected" "$work/files" > "$work/files.diff" ||
  fail "installed files differ from the expected ones: $(cat "$work/files.diff")"
# The content exactly as built, without the build's stamp.
diff -r "$build/content" "$prefix/share/tarnwick/content" > "$work/content.diff" || true
[ "$(cat "$work/content.diff")" = "Only in $build/content: content.stamp" ] ||
  fail "the installed content is not the built one: $(head -5 "$work/content.diff")"

# The launcher entry names the program and the icon that are installed.
grep -qx 'Exec=tarnwick' "$prefix/share/applications/$id.desktop" || fail "no Exec=tarnwick"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "no Icon=$id"
# A PNG of 256 x 256: the signature, then IHDR's width and height.
[ "$(od -An -tx1 -N4 "$prefix/share/icons/hicolor/256x256/apps/$id.png" | tr -d ' \n')" = 89504e47 ] ||
  fail "the icon is not a PNG"
[ "$(od -An -tx1 -j16 -N8 "$prefix/share/icons/hicolor/256x256/apps/$id.png" | tr -d ' \n')" = \
  0000010000000100 ] || fail "the icon is not 256 x 256"
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" > "$work/as.log" 2>&1 ||
    { cat "$work/as.log" >&2; fail "the AppStream description does not validate"; }
fi

# Started from elsewhere, with nothing pointing it at the content, it still finds it.
unset TARNWICK_CONTENT_DIR
mkdir "$work/elsewhere"
cd "$work/elsewhere"
run() {
  XDG_DATA_HOME="$work/xdg-$2" "$1" --headless --seed 1 --now 1767225600 --quit-after 1 \
    --screenshot "$2.png"
}
run "$prefix/bin/tarnwick" installed || fail "the installed game exited with $?"
[ -s installed.png ] || fail "the installed game wrote no screenshot"
run "$built" built || fail "the built game exited with $?"
cmp -s installed.png built.png || fail "the installed game draws another picture than the built one"
