#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary DESTDIR and checks what lands there with each file's own
# validator: the file list, the desktop entry, the AppStream metainfo with the tree it describes,
# the icons against the committed images, the manual pages, the copyright file, and the programs
# run from there.
# Usage: check_install.sh BUILD SOURCE APP_ID VERSION
set -euo pipefail
# shellcheck source=installed_files.sh
. "$(dirname "$0")/installed_files.sh"
build=$1 source=$2 id=$3 version=$4

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "check_install: $*" >&2; exit 1; }

DESTDIR="$root/dest" cmake --install "$build" --prefix /usr >"$root/install.log" ||
  { cat "$root/install.log"; fail "cmake --install failed"; }
dest=$root/dest
usr=$dest/usr

expected=$(installed_files "$id")
actual=$(cd "$dest" && find . ! -type d | LC_ALL=C sort)
[ "$actual" = "$expected" ] ||
  fail "installed files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"

# The desktop entry, and the keys that tie it to the program, its window and its icon.
desktop=$usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
[ -z "$(desktop-file-validate "$desktop")" ] || fail "desktop-file-validate has remarks"
for line in Exec=burning-ship "Icon=$id" StartupWMClass=BurningShip Type=Application; do
  grep -qx "$line" "$desktop" || fail "$desktop lacks $line"
done

# The metainfo alone, then with the tree: its launchable must be the installed entry.
metainfo=$usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate: $metainfo"
appstreamcli validate-tree --no-net --pedantic "$dest" || fail "appstreamcli validate-tree"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1)
[ "$newest" = "<release version=\"$version\"" ] ||
  fail "the newest release of the metainfo is $newest, not $version"
grep -qx '  <project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no MIT licence"
# Its screenshot is the README's, as the project's home serves it.
screenshot=$(grep -o '<image>[^<]*' "$metainfo" | sed 's/<image>//')
homepage=$(grep -o '<url type="homepage">[^<]*' "$metainfo" | sed 's/.*>//')
[[ -n "$homepage" && "$screenshot" == "$homepage/"*/docs/screenshot.png ]] &&
  [ -f "$source/docs/screenshot.png" ] ||
  fail "the metainfo's screenshot \"$screenshot\" is not docs/screenshot.png at \"$homepage\""

# The hicolor icons are the committed images that the Windows icon is made of.
for size in 16 32 48 64 128 256; do
  cmp "$source/resources/icons/burning-ship-$size.png" \
    "$usr/share/icons/hicolor/${size}x${size}/apps/$id.png" || fail "the $size px icon differs"
done

# The manual pages: no warnings from groff or man, and the version in the header.
for page in burning-ship burning-ship-render; do
  file=$usr/share/man/man1/$page.1.gz
  warnings=$(zcat "$file" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "groff warns on $page(1): $warnings"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns on $page(1): $warnings"
  zcat "$file" | grep -q "^\.TH .* \"burning-ship $version\"" || fail "$page(1) is not of $version"
  LC_ALL=C.UTF-8 man -l "$file" 2>/dev/null | grep -q "^NAME" || fail "$page(1) shows no NAME"
done
# burning-ship(1) is the page of this build's program: its options, and under ENVIRONMENT each
# variable that the program's --help names.
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$usr/share/man/man1/burning-ship.1.gz" 2>/dev/null)
environment=$(sed -n '/^ENVIRONMENT/,/^[A-Z]/p' <<<"$page")
for option in --help --version; do
  grep -qE "^ +$option( |\$)" <<<"$page" || fail "burning-ship(1) has no option $option"
done
for variable in $(env -u DISPLAY "$usr/bin/burning-ship" --help | sed -n '/^Environment:/,$s/^  \([A-Z_]*\) .*/\1/p'); do
  grep -qE "^ +$variable( |\$)" <<<"$environment" || fail "burning-ship(1) has no $variable in ENVIRONMENT"
done

# The changelog, of this version.
head=$(zcat "$usr/share/doc/burning-ship/changelog.gz" | head -n 1)
[ "$head" = "burning-ship ($version) unstable; urgency=medium" ] || fail "changelog.gz begins \"$head\""

# The copyright file in Debian's machine-readable format, every file under the MIT (Expat) terms
# of LICENSE; read by the python3-debian of the system interpreter.
copyright=$usr/share/doc/burning-ship/copyright
/usr/bin/python3 "$(dirname "$0")/check_copyright.py" "$copyright" "$source/LICENSE" || fail "$copyright"

# The programs run from where they were installed.
"$usr/bin/burning-ship-render" --help | grep -q "^Usage: burning-ship-render" ||
  fail "the installed burning-ship-render gives no help"
"$usr/bin/burning-ship-render" --client 100x80 "$root/ship.png" || fail "the installed render failed"
status=0
message=$(env -u DISPLAY "$usr/bin/burning-ship" 2>&1) || status=$?
[ "$status" -eq 1 ] && [[ "$message" == *"DISPLAY is not set"* ]] ||
  fail "the installed burning-ship without a display: status $status, \"$message\""
echo "installed files checked: $(wc -l <<<"$actual")"
