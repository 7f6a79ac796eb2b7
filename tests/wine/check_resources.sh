#!/bin/sh
# SPDX-License-Identifier: MIT
# What the Windows program carries, read with icoutils and the MinGW objdump: the description as
# in resources/, the icon and manifest as its build made them, the version of its build; a 32-bit
# GUI program; and imports from the DLLs of Windows only, so that it runs without the MinGW
# runtime beside it.
# Usage: check_resources.sh <program.exe> <source folder>; the .exe is at the top of its build.
set -eu
exe=$1
resources=$2/resources
build=$(dirname "$exe")
made=$build/resources/windows
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

wrestool -x --raw --type=10 --name=TFORM1 "$exe" >"$work/form"
cmp -s "$work/form" "$resources/Unit1.form" || fail "RCDATA TFORM1 is not resources/Unit1.form"

wrestool -x --raw --type=24 --name=1 "$exe" >"$work/manifest"
cmp -s "$work/manifest" "$made/burning-ship.manifest" ||
  fail "manifest 1 is not the build's burning-ship.manifest"

# The icon that icotool made of the committed images. wrestool rebuilds the icon file from the
# group; what it appends after the images is its own.
wrestool -x --type=14 --name=MAINICON "$exe" >"$work/icon.ico"
head -c "$(wc -c <"$made/burning-ship.ico")" "$work/icon.ico" >"$work/icon-head.ico"
cmp -s "$work/icon-head.ico" "$made/burning-ship.ico" ||
  fail "icon group MAINICON is not the build's burning-ship.ico"
sizes=$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\1 --bit-depth=32 .*/\1/p' |
  tr '\n' ' ')
[ "$sizes" = "256 128 64 48 32 16 " ] || fail "MAINICON 32-bit sizes are '$sizes'"
# The 256-pixel image is the committed PNG itself.
wrestool -x --raw --type=3 --name=1 "$exe" >"$work/icon-256.png"
cmp -s "$work/icon-256.png" "$resources/icons/burning-ship-256.png" ||
  fail "the 256-pixel image is not resources/icons/burning-ship-256.png stored as PNG"

# The version of the build, in the fixed part (major, minor, patch, 0 for file and product), in
# the strings and in the manifest.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
wrestool -x --raw --type=16 --name=1 "$exe" >"$work/version"
signature=$(od -An -tx1 -j 40 -N 4 "$work/version" | tr -d ' \n')
[ "$signature" = "bd04effe" ] || fail "VERSIONINFO has no fixed part"
fixed=$(od -An -tu2 -j 48 -N 16 "$work/version" | tr -s ' ' | sed 's/^ //')
expected=$(echo "$version" | awk -F. '{ printf "%d %d %d %d %d %d %d %d", $2, $1, 0, $3, $2, $1, 0, $3 }')
[ "$fixed" = "$expected" ] || fail "VERSIONINFO's fixed versions are '$fixed', not of $version"
strings=$(iconv -f UTF-16LE -t UTF-8 "$work/version" 2>/dev/null | tr -c '[:print:]' '\n' | grep -v '^$')
for name in FileVersion ProductVersion; do
  value=$(echo "$strings" | grep -x -A 1 "$name" | tail -n 1)
  [ "$value" = "$version.0" ] || fail "VERSIONINFO's $name is '$value', not $version.0"
done
grep -q "<assemblyIdentity version=\"$version.0\"" "$work/manifest" ||
  fail "the manifest's assembly is not of $version.0"
# Per-monitor DPI awareness, the newer declaration first and the older one for Windows 8.1 and
# early Windows 10, beside the common controls 6 and running as the user.
for declared in '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' \
  '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>' \
  'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' 'level="asInvoker"'; do
  grep -qF "$declared" "$work/manifest" || fail "the manifest lacks $declared"
done

headers=$(i686-w64-mingw32-objdump -p "$exe")
echo "$headers" | grep -q "file format pei-i386" || fail "not a 32-bit Windows program"
echo "$headers" | grep -Eq "^Subsystem[[:space:]]+0+2[[:space:]]" || fail "not a GUI program"
dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
for dll in $dlls; do
  case $dll in
    KERNEL32.DLL | USER32.DLL | GDI32.DLL | COMCTL32.DLL | MSVCRT.DLL | OLE32.DLL | SHELL32.DLL) ;;
    *) fail "imports $dll, which is not a DLL of Windows" ;;
  esac
done
# The entry points of Windows 10 that the program looks up as it runs, so that it starts on older
# Windows too.
for late in GetDpiForWindow GetDpiForSystem AdjustWindowRectExForDpi SystemParametersInfoForDpi; do
  echo "$headers" | grep -Eq "[[:space:]]$late\$" && fail "imports $late, which Windows before 10 lacks"
done
echo "imports: $dlls"
[ "$failures" -eq 0 ]
