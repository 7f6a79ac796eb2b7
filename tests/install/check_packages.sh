#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the packages with CPack into a temporary folder and lists their contents: the .deb of the
# Linux build (dpkg-deb), which lintian must pass without an error or a warning, and, when its
# build is given, the .zip of the Windows one (unzip).
# Usage: check_packages.sh LINUX_BUILD SOURCE APP_ID VERSION [WINDOWS_BUILD]
set -euo pipefail
# shellcheck source=installed_files.sh
. "$(dirname "$0")/installed_files.sh"
build=$1 source=$2 id=$3 version=$4 windows=${5:-}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "check_packages: $*" >&2; exit 1; }

pack() {
  cpack --config "$1/CPackConfig.cmake" -B "$2" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log"; fail "cpack failed in $1"; }
}

# The .deb: its files, and what it depends on.
pack "$build" "$out/deb"
deb=$out/deb/burning-ship_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$out/deb")"
expected=$(installed_files "$id")
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
[ "$actual" = "$expected" ] ||
  fail "the .deb holds other files:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
[ "$(dpkg-deb -f "$deb" Package)" = burning-ship ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
# DEB_DEPENDS: the packages of the libraries that the build's back end links.
for library in ${DEB_DEPENDS:?the packages the .deb must depend on}; do
  [[ ", $depends" == *", $library"* ]] || fail "Depends lacks $library: $depends"
done
# The binaries are stripped: symbols stay in the build.
dpkg-deb -x "$deb" "$out/root"
file "$out/root/usr/bin/burning-ship" | grep -q ", stripped" || fail "burning-ship is not stripped"
# The copyright file where Debian looks for it, machine-readable, with the terms of LICENSE.
/usr/bin/python3 "$(dirname "$0")/check_copyright.py" "$out/root/usr/share/doc/burning-ship/copyright" \
  "$source/LICENSE" || fail "the .deb's copyright file"
# Debian's policy, pedantic tags included; what it only informs of is shown, not failed.
lintian -EvIL +pedantic --fail-on error,warning "$deb" >"$out/lintian.log" 2>&1 ||
  { cat "$out/lintian.log"; fail "lintian finds errors or warnings in $(basename "$deb")"; }
grep -E '^[EWIPX]: ' "$out/lintian.log" || true
echo "$(basename "$deb"): $(wc -l <<<"$actual") files; Depends: $depends"

[ -n "$windows" ] || exit 0
# The .zip: the program, its read-me and the licence in one folder.
pack "$windows" "$out/zip"
zip=$out/zip/burning-ship-$version-windows-x86.zip
[ -f "$zip" ] || fail "no $(basename "$zip") among: $(ls "$out/zip")"
top=burning-ship-$version-windows-x86
actual=$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)
[ "$actual" = "$(printf '%s\n' "$top/LICENSE.txt" "$top/README.txt" "$top/burning-ship.exe")" ] ||
  fail "the .zip holds other files: $actual"
unzip -q "$zip" -d "$out/unzipped"
file "$out/unzipped/$top/burning-ship.exe" | grep -q "PE32 executable (GUI) Intel 80386" ||
  fail "burning-ship.exe is no 32-bit Windows GUI program"
readme=$(unzip -p "$zip" "$top/README.txt")
[[ "$readme" == "Burning Ship $version for Windows"$'\r\n'* ]] || fail "README.txt: ${readme:0:60}"
# The licence as LICENSE has it, with the line ends of Windows.
cmp -s <(unzip -p "$zip" "$top/LICENSE.txt") <(sed 's/$/\r/' "$source/LICENSE") ||
  fail "LICENSE.txt is not LICENSE with CRLF line ends"
unzip -l "$zip"
