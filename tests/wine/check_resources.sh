#!/bin/sh
# What the Windows program carries, read with icoutils and the MinGW objdump: the description,
# icon and manifest resources, byte for byte as in resources/; a 32-bit GUI program; and imports
# from the DLLs of Windows only, so that it runs without the MinGW runtime beside it.
# Usage: check_resources.sh <program.exe> <source folder>
set -eu
exe=$1
resources=$2/resources
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

wrestool -x --raw --type=10 --name=TFORM1 "$exe" >"$work/form"
cmp -s "$work/form" "$resources/Unit1.form" || fail "RCDATA TFORM1 is not resources/Unit1.form"

wrestool -x --raw --type=24 --name=1 "$exe" >"$work/manifest"
cmp -s "$work/manifest" "$resources/burning-ship.manifest" ||
  fail "manifest 1 is not resources/burning-ship.manifest"

# wrestool rebuilds the icon file from the group; what it appends after the images is its own.
wrestool -x --type=14 --name=MAINICON "$exe" >"$work/icon.ico"
head -c "$(wc -c <"$resources/burning-ship.ico")" "$work/icon.ico" >"$work/icon-head.ico"
cmp -s "$work/icon-head.ico" "$resources/burning-ship.ico" ||
  fail "icon group MAINICON is not resources/burning-ship.ico"
sizes=$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\1 --bit-depth=32 .*/\1/p' |
  tr '\n' ' ')
[ "$sizes" = "256 128 64 48 32 16 " ] || fail "MAINICON 32-bit sizes are '$sizes'"
first=$(wrestool -x --raw --type=3 --name=1 "$exe" | head -c 8 | od -An -tx1 | tr -d ' \n')
[ "$first" = "89504e470d0a1a0a" ] || fail "the 256-pixel image is not stored as PNG"

headers=$(i686-w64-mingw32-objdump -p "$exe")
echo "$headers" | grep -q "file format pei-i386" || fail "not a 32-bit Windows program"
echo "$headers" | grep -Eq "^Subsystem[[:space:]]+0+2[[:space:]]" || fail "not a GUI program"
dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
for dll in $dlls; do
  case $dll in
    KERNEL32.DLL | USER32.DLL | GDI32.DLL | COMCTL32.DLL | MSVCRT.DLL) ;;
    *) fail "imports $dll, which is not a DLL of Windows" ;;
  esac
done
echo "imports: $dlls"
[ "$failures" -eq 0 ]
