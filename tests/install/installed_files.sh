# SPDX-License-Identifier: MIT
# installed_files APP_ID: the files that installing puts under the prefix /usr, one "./usr/..."
# path a line, sorted; the installed tree and the .deb must both hold exactly these.
installed_files() {
  local id=$1 size
  {
    echo "./usr/bin/burning-ship"
    echo "./usr/bin/burning-ship-render"
    echo "./usr/share/applications/$id.desktop"
    echo "./usr/share/doc/burning-ship/changelog.gz"
    echo "./usr/share/doc/burning-ship/copyright"
    for size in 16 32 48 64 128 256; do
      echo "./usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
    done
    echo "./usr/share/man/man1/burning-ship.1.gz"
    echo "./usr/share/man/man1/burning-ship-render.1.gz"
    echo "./usr/share/metainfo/$id.metainfo.xml"
  } | LC_ALL=C sort
}
