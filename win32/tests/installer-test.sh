#!/usr/bin/env bash
# Installs KORU42-Setup.exe silently in the tests' Wine prefix without asking for a restart, checks the
# files and the uninstall entry, installs again with the update's switches over a running program (which
# must be closed and started again), then the way the update does it: the program starts the installer
# and ends at once, and must be started again all the same. Finally uninstalls silently and checks that
# nothing is left.
set -euo pipefail
setup=$1
payload=$2
here=$(dirname "$0")
: "${WINEPREFIX:?}"
export WINEDEBUG=-all
server=$(command -v wineserver || command -v wineserver64 || echo /usr/lib/wine/wineserver64)
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KORU42'
switches=(/SILENT /SP- /NOCANCEL /CLOSEAPPLICATIONS /RESTARTAPPLICATIONS)

running=
fail() {
    echo "FAIL: $*" >&2
    [ -z "$running" ] || kill "$running" 2>/dev/null || true
    exit 1
}
run() { "$here/wine-run.sh" "$@"; }
# Waits until every Windows process of the prefix has ended (the uninstaller goes on from a copy).
settle() { timeout 60 "$server" -w || fail "Wine processes still running"; }
registry() { run reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"; }

# Without /RESTARTAPPLICATIONS nothing is started.
run "$setup" "${switches[@]:0:4}" || fail "the installer failed"
settle
folder=$(find "$WINEPREFIX/drive_c/users" -maxdepth 5 -type d -path '*/AppData/Local/Programs/KORU42' | head -n 1)
[ -n "$folder" ] || fail "no KORU42 folder under the user's local programs"
cmp -s "$folder/koru42.exe" "$payload" || fail "koru42.exe is not the payload"
[ -f "$folder/uninstall.exe" ] || fail "no uninstaller"
[ "$(registry DisplayVersion)" = "0.6.3+9" ] || fail "uninstall entry: DisplayVersion '$(registry DisplayVersion)'"
[ "$(registry DisplayName)" = "KORU42" ] || fail "uninstall entry: DisplayName"
registry UninstallString | grep -q 'KORU42\\uninstall.exe"$' || fail "uninstall entry: UninstallString"
[ ! -e "$folder/started.txt" ] || fail "the program was started without /RESTARTAPPLICATIONS"

# Over a running program: it is ended and started again once the new files are in place.
run "$folder/koru42.exe" --wait &
running=$!
for _ in $(seq 50); do [ -s "$folder/started.txt" ] && break; sleep 0.2; done
[ "$(cat "$folder/started.txt")" = "--wait" ] || fail "the stand-in did not start"
run "$setup" "${switches[@]}" || fail "the installer failed over a running program"
for _ in $(seq 50); do kill -0 "$running" 2>/dev/null || break; sleep 0.2; done
kill -0 "$running" 2>/dev/null && fail "the running program was not ended"
running=
settle
[ "$(tail -n 1 "$folder/started.txt")" = "" ] && [ "$(wc -l <"$folder/started.txt")" -eq 2 ] ||
    fail "the program was not started again: $(cat "$folder/started.txt")"

# As the update does it: the program starts the installer and ends before the installer looks for it.
rm "$folder/started.txt"
run "$folder/koru42.exe" --update "Z:${setup//\//\\}" "${switches[@]}" || fail "the program did not start the installer"
settle
[ "$(head -n 1 "$folder/started.txt")" = "--update" ] && [ "$(wc -l <"$folder/started.txt")" -eq 2 ] &&
    [ "$(tail -n 1 "$folder/started.txt")" = "" ] ||
    fail "the program was not started after the update: $(cat "$folder/started.txt")"

run "$folder/uninstall.exe" /S || fail "the uninstaller failed"
settle
[ ! -e "$folder" ] || fail "files left after uninstalling: $(ls "$folder")"
if run reg query "$key" >/dev/null 2>&1; then fail "the uninstall entry is still there"; fi
echo "installer: installed, replaced a running program, restarted after an update, uninstalled"
