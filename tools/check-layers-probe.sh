#!/bin/sh
# Shows that the layering check fails as it should: in a copy of the tree, a feature includes the
# shell by a relative path and another feature by its full one; the check must name both.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp -r "$root/binview" "$root/platform" "$root/mivo" "$root/tools" "$copy/"
printf '#include "../shell/mainwindow.h"\n' >>"$copy/binview/orders/orderlist.cpp"
printf '#include "binview/maintenance/backup.h"\n' >>"$copy/binview/users/accounts.cpp"
if out=$(sh "$copy/tools/check-layers.sh" "$copy" 2>&1); then
    echo "layering probe: the check passed a tree with includes against the layers" >&2
    exit 1
fi
printf '%s\n' "$out"
printf '%s\n' "$out" | grep -qF "binview/orders/orderlist.cpp -> ../shell/mainwindow.h" &&
    printf '%s\n' "$out" | grep -qF "binview/users/accounts.cpp -> binview/maintenance/backup.h" ||
    { echo "layering probe: the check did not name both includes" >&2; exit 1; }
echo "Layering probe: both includes against the layers were found."
