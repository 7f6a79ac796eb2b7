#!/usr/bin/env bash
# Makes the packages with CPack into a temporary folder and lists their contents: the .deb of the
# Linux build (dpkg-deb) and, when its build is given, the .zip of the Windows one (unzip).
# Usage: check_packages.sh LINUX_BUILD APP_ID VERSION [WINDOWS_BUILD]
set -euo pipefail
build=$1 id=$2 version=$3 windows=${4:-}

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
expected="./usr/bin/burning-ship
./usr/bin/burning-ship-render
./usr/share/applications/$id.desktop"
for size in 16 32 48 64 128 256; do
  expected+=$'\n'"./usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
done
expected+="
./usr/share/man/man1/burning-ship.1.gz
./usr/share/man/man1/burning-ship-render.1.gz
./usr/share/metainfo/$id.metainfo.xml"
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)
[ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ] ||
  fail "the .deb holds other files:"$'\n'"$(diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual"))"
[ "$(dpkg-deb -f "$deb" Package)" = burning-ship ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libx11-6 libxft2 libstdc++6 fonts-dejavu-core; do
  [[ ", $depends" == *", $library"* ]] || fail "Depends lacks $library: $depends"
done
# The binaries are stripped: symbols stay in the build.
dpkg-deb -x "$deb" "$out/root"
file "$out/root/usr/bin/burning-ship" | grep -q ", stripped" || fail "burning-ship is not stripped"
echo "$(basename "$deb"): $(wc -l <<<"$actual") files; Depends: $depends"

[ -n "$windows" ] || exit 0
# The .zip: the program and its read-me in one folder.
pack "$windows" "$out/zip"
zip=$out/zip/burning-ship-$version-windows-x86.zip
[ -f "$zip" ] || fail "no $(basename "$zip") among: $(ls "$out/zip")"
top=burning-ship-$version-windows-x86
actual=$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)
[ "$actual" = "$(printf '%s\n' "$top/README.txt" "$top/burning-ship.exe")" ] ||
  fail "the .zip holds other files: $actual"
unzip -q "$zip" -d "$out/unzipped"
file "$out/unzipped/$top/burning-ship.exe" | grep -q "PE32 executable (GUI) Intel 80386" ||
  fail "burning-ship.exe is no 32-bit Windows GUI program"
readme=$(unzip -p "$zip" "$top/README.txt")
[[ "$readme" == "Burning Ship $version for Windows"$'\r\n'* ]] || fail "README.txt: ${readme:0:60}"
unzip -l "$zip"
