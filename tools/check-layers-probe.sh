#!/bin/sh
# Shows that the layering check fails as it should: in a copy of the tree, a feature includes the
# shell by a relative path and another feature by its full one, and the colours of the map include
# the map model (by a relative path), which includes them; the check must name all three.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$root/binview" "$root/platform" "$root/mivo" "$root/tools" "$copy/"
printf '#include "../shell/mainwindow.h"\n' >>"$copy/binview/orders/orderlist.cpp"
printf '#include "binview/maintenance/backup.h"\n' >>"$copy/binview/users/accounts.cpp"
grep -qF '#include "binview/map/colours.h"' "$copy/binview/map/mapmodel.h" ||
    { echo "layering probe: the map model no longer includes the colours; choose another cycle" >&2; exit 1; }
printf '#include "mapmodel.h"\n' >>"$copy/binview/map/colours.cpp"
if out=$(sh "$copy/tools/check-layers.sh" "$copy" 2>&1); then
    echo "layering probe: the check passed a tree with includes against the layers" >&2
    exit 1
fi
printf '%s\n' "$out"
printf '%s\n' "$out" | grep -qF "binview/orders/orderlist.cpp -> ../shell/mainwindow.h" &&
    printf '%s\n' "$out" | grep -qF "binview/users/accounts.cpp -> binview/maintenance/backup.h" ||
    { echo "layering probe: the check did not name both includes" >&2; exit 1; }
printf '%s\n' "$out" | grep -qF "binview/map/colours <-> binview/map/mapmodel" ||
    { echo "layering probe: the check did not name the file cycle" >&2; exit 1; }
echo "Layering probe: both includes against the layers and the file cycle were found."
