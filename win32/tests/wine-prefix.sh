#!/usr/bin/env bash
# create: a fresh Wine prefix for the tests (the first start of Wine takes a while); end: stops its
# Wine server so that nothing outlives the tests.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix of the tests}"
here=$(dirname "$0")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
server=$(command -v wineserver || command -v wineserver64 || echo /usr/lib/wine/wineserver64)
case "$1" in
create)
    "$0" end
    rm -rf "$WINEPREFIX"
    KORU42_WINE_TIMEOUT=240 "$here/wine-run.sh" wineboot --init
    timeout 60 "$server" -w
    ;;
end)
    [ -d "$WINEPREFIX" ] && timeout 30 "$server" -k 2>/dev/null || true
    ;;
esac
