#!/bin/sh
# The layer check on small trees: a clean one passes silently; each include that points up the
# layers (whatever its spelling) fails the check with its file, line and the folder it reaches;
# every wrong include of a tree is reported, not just the first.
set -eu
check="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

put() {  # put FILE LINE...: writes the lines to FILE under the tree
    mkdir -p "$(dirname "$tree/$1")"
    f="$tree/$1"
    shift
    printf '%s\n' "$@" > "$f"
}

# Every folder includes what it may, and a few things that are not folders of the tree.
clean_tree() {
    tree="$1"
    rm -rf "$tree"
    put engine/base/Value.h '#pragma once' '#include <vector>' '#include "engine/math/Vec2.h"'
    put engine/math/Vec2.h '#pragma once'
    put platform/Desktop.cpp '#include "engine/base/Value.h"' '#include "Desktop.h"'
    put data/Record.h '  #  include "engine/base/Value.h"' '#include "rapidjson/document.h"'
    put online/Bridge.h '#include "data/Record.h"' '#include <engine/base/Value.h>' \
        '// #include "platform/Desktop.h" was here'
    put widgets/Dialog.h '#include "online/Bridge.h"' '#include "../data/Record.h"'
    put board/Round.hpp '#include "widgets/Dialog.h"' '#include "board/../engine/math/Vec2.h"'
    put screens/menus/Home.cpp '#include "board/Round.hpp"' '#include "screens/battle/Fight.h"'
    put tools/content/Paint.cc '#include "data/Record.h"' '#include "tools/content/Paint.h"'
    put tools/bot/Solve.cpp '#include "board/Round.hpp"' '#include "tools/content/Paint.h"'
    put app/main.cpp '#include "platform/Desktop.h"' '#include "screens/menus/Home.h"'
    put tests/online/BridgeTest.cpp '#include "platform/Desktop.h"' '#include "tools/x.h"'
    put bench/Bench.cpp '#include "app/PlayApp.h"'
    put content/readme.txt 'not code'
}

clean_tree "$work/clean"
if ! out=$("$check" "$work/clean" 2>&1); then
    fail "the clean tree is refused: $out"
elif [ -n "$out" ]; then
    fail "the clean tree prints: $out"
fi

# file | include line planted at line 3 of a new file of the clean tree | the report expected
while IFS='|' read -r file include report; do
    put "$file" '#pragma once' '' "$include"
    if out=$("$check" "$tree" 2>&1 </dev/null); then
        fail "$file with $include passes"
    elif [ "$out" != "$report" ]; then
        fail "$file with $include: expected '$report', got '$out'"
    fi
    rm "$tree/$file"
done <<'EOF'
online/Login.h|#include "platform/Desktop.h"|online/Login.h:3: online may not include platform/Desktop.h
engine/base/Random.h|#include "data/Record.h"|engine/base/Random.h:3: engine may not include data/Record.h
platform/Scripted.h|#include "online/Bridge.h"|platform/Scripted.h:3: platform may not include online/Bridge.h
data/Model.cpp|#include <online/Bridge.h>|data/Model.cpp:3: data may not include online/Bridge.h
widgets/Popup.h|  # include "board/Round.hpp"|widgets/Popup.h:3: widgets may not include board/Round.hpp
board/Stone.cc|#include "screens/menus/Home.h"|board/Stone.cc:3: board may not include screens/menus/Home.h
screens/battle/Fight.h|#include "app/PlayApp.h"|screens/battle/Fight.h:3: screens may not include app/PlayApp.h
tools/content/Atlas.cpp|#include "online/Bridge.h"|tools/content/Atlas.cpp:3: tools may not include online/Bridge.h
tools/content/Level.cpp|#include "board/Round.hpp"|tools/content/Level.cpp:3: tools may not include board/Round.hpp
tools/bot/Report.cpp|#include "screens/menus/Home.h"|tools/bot/Report.cpp:3: tools/bot may not include screens/menus/Home.h
data/Names.h|#include "tests/support/Fixture.h"|data/Names.h:3: data may not include tests/support/Fixture.h
platform/sub/Net.cpp|#include "../../online/Bridge.h"|platform/sub/Net.cpp:3: platform may not include online/Bridge.h
online/Ads.inl|#include "online/../board/Round.hpp"|online/Ads.inl:3: online may not include board/Round.hpp
EOF

# Several wrong includes in one tree: each one has its line.
clean_tree "$work/many"
put engine/scene/Node.h '#include "board/Round.hpp"' '#include "engine/math/Vec2.h"' \
    '#include "online/Bridge.h"'
put online/Check.cpp '#include "widgets/Dialog.h"'
if out=$("$check" "$work/many" 2>&1); then
    fail "a tree with three wrong includes passes"
else
    expected='engine/scene/Node.h:1: engine may not include board/Round.hpp
engine/scene/Node.h:3: engine may not include online/Bridge.h
online/Check.cpp:1: online may not include widgets/Dialog.h'
    [ "$(printf '%s\n' "$out" | LC_ALL=C sort)" = "$expected" ] ||
        fail "three wrong includes: got '$out'"
fi

if "$check" "$work/no-such-tree" >/dev/null 2>&1; then fail "a missing tree passes"; fi

[ "$failures" -eq 0 ] || exit 1
echo "layer check: all cases pass"
