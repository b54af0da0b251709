#!/usr/bin/env bash
# Creates the project's Wine prefix once: Windows 10, crash dialogs off and the
# AeDebug debugger pointed at a program that does not exist, so a crashing test
# exits non-zero at once instead of hanging or exiting 0.
set -euo pipefail
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-wisp}"
marker="$WINEPREFIX/.wisp-ready"
[ -f "$marker" ] && exit 0
timeout 300 wineboot -i
timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d no-debugger.exe /f
timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 1 /f
timeout 60 wine winecfg -v win10
timeout 120 wineserver -w
touch "$marker"
