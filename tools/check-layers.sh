#!/bin/sh
# Fails on an include that goes against the direction of dependencies, top to bottom:
#   binview/shell -> binview/{orders,users,maintenance} -> binview/map -> platform core
# with the web board (binview/web) between the shell and the features, without windows;
# with the platform desktop half above the core; mivo/* includes only mivo/* and platform/*;
# the platform includes neither binview/ nor mivo/; the feature folders include neither each
# other nor the shell; the map includes no feature, shell or platform desktop file, and neither
# the map nor the platform core includes a Qt window module.
# An include is resolved as the compiler does: relative to the including file's folder first
# ("../shell/mainwindow.h", "mainwindow.h"), then from the project's root. There are no exceptions.
# It also fails on a file cycle: two units of the tree (a unit is a.h with a.cpp) of which each
# includes the other's header.
# With a folder argument, that tree is checked instead of this one.
set -eu
cd "${1:-$(dirname "$0")/..}"

# The platform's desktop half, as platform/CMakeLists.txt lists it.
desktop=$(awk '/^set\(PLATFORM_DESKTOP_SOURCES/ { on = 1; next }
               on && /^\)/ { exit }
               on { for (i = 1; i <= NF; i++) print "platform/" $i }' platform/CMakeLists.txt)
[ -n "$desktop" ] || { echo "check-layers: no desktop list in platform/CMakeLists.txt" >&2; exit 2; }

# The layer of a path: shell, feature:<name>, map, desktop, core, testing, mivo, and gui for
# Qt's window modules spelt with their folder (<QtWidgets/QWidget> builds even without them).
layer() {
    case $1 in
    binview/shell/*) echo shell ;;
    binview/orders/* | binview/users/* | binview/maintenance/*)
        f=${1#binview/}
        echo "feature:${f%%/*}" ;;
    binview/map/*) echo map ;;
    binview/web/*) echo web ;;
    platform/testing/*) echo testing ;;
    platform/*)
        if printf '%s\n' "$desktop" | grep -qxF "$1"; then echo desktop; else echo core; fi ;;
    mivo/*) echo mivo ;;
    QtGui/* | QtWidgets/* | QtPrintSupport/* | QtCharts/* | QtSvg/* | QtOpenGL*/*) echo gui ;;
    *) echo other ;;
    esac
}

# May a file of layer $1 include a file of layer $2?
allowed() {
    [ "$1" = "$2" ] || [ "$2" = other ] && return 0
    case $1:$2 in
    shell:feature:* | shell:map | shell:desktop | shell:core) return 0 ;;
    feature:*:map | feature:*:desktop | feature:*:core) return 0 ;;
    map:core | desktop:core | testing:desktop | testing:core) return 0 ;;
    shell:web | web:feature:* | web:map | web:core) return 0 ;;
    mivo:desktop | mivo:core) return 0 ;;
    shell:gui | feature:*:gui | desktop:gui | testing:gui | mivo:gui) return 0 ;;
    esac
    return 1
}

# The unit of a file: its path up to the first "." of its name.
unit() {
    u=${1##*/}
    echo "${1%/*}/${u%%.*}"
}

# Each include against the layers as "L file -> include", and each include of another unit's
# header of the tree as "U unit unit".
includes=$(find binview mivo platform -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort |
    while read -r file; do
        dir=$(dirname "$file")
        sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*\(["<][^">]*\)[">].*|\1|p' "$file" |
            while read -r spec; do
                target=${spec#?}
                case $spec in
                '"'*) [ -e "$dir/$target" ] && target=$(realpath -m --relative-to=. "$dir/$target") ;;
                esac
                allowed "$(layer "$file")" "$(layer "$target")" || echo "L $file -> ${spec#?}"
                case $target in
                binview/*.h | mivo/*.h | platform/*.h)
                    if [ -f "$target" ] && [ "$(unit "$file")" != "$(unit "$target")" ]; then
                        echo "U $(unit "$file") $(unit "$target")"
                    fi ;;
                esac
            done
    done)

found=$(printf '%s\n' "$includes" | sed -n 's/^L //p')
# The pairs of units that include each other, each pair once.
cycles=$(printf '%s\n' "$includes" | sed -n 's/^U //p' | LC_ALL=C sort -u |
    awk '{ edge[$1 " " $2] = 1 }
         END { for (e in edge) { split(e, u, " "); if (u[1] < u[2] && ((u[2] " " u[1]) in edge)) print u[1] " <-> " u[2] } }' |
    LC_ALL=C sort)

status=0
if [ -n "$found" ]; then
    echo "Includes against the layering (shell -> orders/users/maintenance -> map -> platform):"
    printf '%s\n' "$found" | sed 's/^/  /'
    status=1
fi
if [ -n "$cycles" ]; then
    echo "File cycles (each unit includes the other's header):"
    printf '%s\n' "$cycles" | sed 's/^/  /'
    status=1
fi
[ "$status" -eq 0 ] || exit 1
echo "Layering: no include against the direction of dependencies, and no file cycle."
