#!/usr/bin/env bash
# Fails when a Windows program of the build imports a DLL that Windows itself
# does not ship. Wine ships more (zlib1.dll, for one), so a green run under Wine
# proves nothing about this.
#
# The shipped program, Pello-Installer.exe, is held to more: kernel32 and the C
# runtime only. It loads every other system DLL by full path at run time, so a
# DLL planted beside it (in a downloads folder, say) is never picked up through
# an import.
set -euo pipefail
dir=${1:?build folder}
shipped_allowed='^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$'
allowed='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|ws2_32|bcrypt|msvcrt|ucrtbase|ntdll|shlwapi|comctl32|comdlg32|uxtheme|dwmapi|version|imm32|winmm|crypt32|secur32|userenv|dbghelp|shcore|api-ms-win-[a-z0-9-]+)\.dll$'
status=0
count=0
while IFS= read -r -d '' exe; do
  count=$((count + 1))
  rule=$allowed
  what="a Windows system DLL"
  if [ "$(basename "$exe")" = Pello-Installer.exe ]; then
    rule=$shipped_allowed
    what="kernel32 or the C runtime (load it through base/system_dlls.h)"
  fi
  while read -r dll; do
    if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$rule"; then
      echo "check-imports: $exe imports $dll, which is not $what" >&2
      status=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$dir" -name '*.exe' -not -path '*/googletest/*' -not -path '*/webview2_sdk/*' -print0)
echo "check-imports: $count programs checked"
[ "$count" -gt 0 ] || { echo "check-imports: no programs found in $dir" >&2; exit 1; }
exit $status
