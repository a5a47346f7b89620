#!/usr/bin/env bash
# Runs a Windows program under Wine in the tests' prefix, with a time limit, quietly and without the
# dialogs that offer to install Wine's .NET and HTML engines.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix of the tests}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
exec timeout -k 5 "${KORU42_WINE_TIMEOUT:-120}" "$wine" "$@"
