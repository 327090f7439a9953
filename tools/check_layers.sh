#!/bin/sh
# check_layers.sh: fails when a code folder includes a folder above it in the layers.
#
# Usage: check_layers.sh [ROOT]   (ROOT: the checkout, by default the one holding this script)
#
# Every #include "..." (and <...>) of the C and C++ files in a ruled folder is read; an include
# whose first folder is a top folder of ROOT other than the file's own must be one the rules
# let it use. Each wrong one is printed as `file:line: folder may not include path` and the
# exit code is 1; a clean tree prints nothing and exits 0. Folders the rules do not name (app,
# tests, bench) may include anything. docs/ARCHITECTURE.md explains the layers.
set -eu

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" 2>/dev/null || {
    echo "check_layers: no folder $root" >&2
    exit 2
}

# folder=the folders it may include besides itself; ';' ends a rule. A rule for a subfolder
# (tools/bot) holds for its files instead of its top folder's rule.
rules='engine=;platform=engine;data=engine;online=data engine;'\
'widgets=online data engine;board=widgets online data engine;'\
'screens=board widgets online data engine;tools=engine data;'\
'tools/bot=board widgets online data engine tools;'\
'service=data engine;service/load=service online data engine;packaging=engine;'

ruled=""
for rule in $(echo "$rules" | tr ' ;' ',\n'); do
    folder=${rule%%=*}
    case $folder in */*) continue ;; esac  # found through its top folder
    [ -d "$folder" ] && ruled="$ruled $folder"
done
[ -n "$ruled" ] || exit 0

# Only the top folders that exist can be included by a path from the root.
tops=""
for d in */; do
    [ -d "$d" ] && tops="$tops ${d%/}"
done

# shellcheck disable=SC2086  # $ruled is a list of folder names without blanks
find $ruled -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.inl' -o -name '*.c' \
    -o -name '*.cc' -o -name '*.cpp' \) -exec awk -v rules="$rules" -v tops="$tops" '
BEGIN {
    n = split(rules, list, ";")
    for (i = 1; i <= n; i++) {
        if (list[i] == "") continue
        eq = index(list[i], "=")
        name = substr(list[i], 1, eq - 1)
        ruled[name] = 1
        m = split(substr(list[i], eq + 1), uses, " ")
        for (j = 1; j <= m; j++) may[name, uses[j]] = 1
    }
    n = split(tops, list, " ")
    for (i = 1; i <= n; i++) top[list[i]] = 1
    bad = 0
}
FNR == 1 {
    own = FILENAME
    sub(/\/.*/, "", own)
    for (name in ruled) {
        if (index(name, "/") && index(FILENAME, name "/") == 1) own = name
    }
    dir = FILENAME
    sub(/\/[^\/]*$/, "", dir)
}
/^[ \t]*#[ \t]*include[ \t]*["<]/ {
    path = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", path)
    sub(/[">].*$/, "", path)
    # A path that starts from the file itself, or steps through "..", is read from the root.
    if (path ~ /^\.\.?\//) path = resolve(dir "/" path)
    else if (path ~ /(^|\/)\.\.?\//) path = resolve(path)
    if (path == "" || index(path, "/") == 0) next
    other = path
    sub(/\/.*/, "", other)
    if (other == own || !(other in top) || ((own, other) in may)) next
    printf "%s:%d: %s may not include %s\n", FILENAME, FNR, own, path
    bad = 1
}
function resolve(p,    parts, k, i, out, d) {
    k = split(p, parts, "/")
    d = 0
    for (i = 1; i <= k; i++) {
        if (parts[i] == "." || parts[i] == "") continue
        if (parts[i] == "..") {
            if (d == 0) return ""
            d--
            continue
        }
        out[++d] = parts[i]
    }
    p = out[1]
    for (i = 2; i <= d; i++) p = p "/" out[i]
    return p
}
END { exit bad }
' {} + >&2
