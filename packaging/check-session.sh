#!/bin/sh
# Checks an installed binview the way a clerk meets it (run it as an ordinary user; without a
# display it starts its own Xvfb): the program lays out its data folder, shows the login window,
# logs in with the default administrator, shows the main window with its toolbar, and ends on
# Ctrl+Q. Screenshots go to the output folder.
#
#   sh packaging/check-session.sh [program] [output folder]
set -u
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" "$@"
program=${1:-/usr/bin/binview}
out=${2:-/tmp/binview-check}
data=${XDG_DATA_HOME:-$HOME/.local/share}/binview
mkdir -p "$out"
fail() { echo "check-session: FAILED: $*" >&2; import -window root "$out/failed.png" 2>/dev/null; exit 1; }
# Waits up to 20 s for a window whose title contains the text.
window() { timeout 20 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1; }

command -v openbox >/dev/null && { openbox >/dev/null 2>&1 & sleep 1; }
"$program" >"$out/binview.log" 2>&1 &
pid=$!

login=$(window "Brenmark出品") || true
[ -n "$login" ] || fail "no login window"
for f in 库位数据.edb clor.ini ups.dat 备份 pic; do
  [ -e "$data/$f" ] || fail "$data/$f was not laid out"
done
echo "check-session: data folder $data:"; ls -l "$data"
sleep 1
import -window root "$out/login.png"

xdotool windowfocus --sync "$login" type --delay 60 123456
xdotool key Return
sleep 2
xdotool key Return # the reminder to change the default password
main=$(window "官方网站") || true
[ -n "$main" ] || fail "no main window after the login"
sleep 2
import -window root "$out/main.png"

xdotool windowfocus --sync "$main" key ctrl+q
sleep 1
xdotool key Return # "是否决定退出系统?"
for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$pid" 2>/dev/null || break; sleep 1; done
kill -0 "$pid" 2>/dev/null && fail "binview still running after Ctrl+Q and OK"
echo "check-session: OK (screenshots in $out)"
