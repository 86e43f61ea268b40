#!/bin/sh
# Fails on a C++ file of the tree that clang-format, with the repository's .clang-format, would
# change; names each such file. Format a file with `clang-format -i FILE`.
# With a folder argument, that tree is checked instead of this one (every .cpp and .h below it
# outside the build folders when it is not a git checkout).
set -eu
cd "${1:-$(dirname "$0")/..}"

tool=$(command -v clang-format || command -v clang-format-14 || true)
[ -n "$tool" ] || { echo "check-format: clang-format is not installed" >&2; exit 2; }

list() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -co --exclude-standard -- '*.cpp' '*.h'
    else
        find . \( -name 'build*' -o -name '.git' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||'
    fi
}

bad=0
for f in $(list); do
    [ -f "$f" ] || continue
    if ! "$tool" --dry-run -Werror "$f" >/dev/null 2>&1; then
        echo "not formatted: $f"
        bad=1
    fi
done
[ "$bad" = 0 ] || echo "check-format: run clang-format -i on the files above" >&2
exit "$bad"
