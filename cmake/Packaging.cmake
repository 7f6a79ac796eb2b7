# SPDX-License-Identifier: MIT
# Packing what the install rules beside each target lay out: a .deb of the Linux build, a .zip of
# the Windows one.

set(CPACK_PACKAGE_NAME burning-ship)
set(CPACK_PACKAGE_VENDOR "Burning Ship developers")
set(CPACK_PACKAGE_CONTACT "${BURNING_SHIP_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${BURNING_SHIP_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Draws the Burning Ship fractal")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_THREADS 0)

if(BURNING_SHIP_BACKEND MATCHES "^(x11|qt)$" AND TARGET burning-ship AND TARGET burning-ship-render)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  # Each line at most 80 characters, as the package's description is shown with a space before it.
  string(CONCAT CPACK_PACKAGE_DESCRIPTION
         "A window whose button draws the Burning Ship fractal in shades of red,\n"
         "computed in 80-bit extended arithmetic, and burning-ship-render, which\n"
         "writes the same picture to a PNG file.")
  # The X or Qt libraries and the C and C++ runtimes, from what the programs link; and an outline
  # font for the button's caption, which fontconfig finds as sans-serif.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core | fonts-liberation2 | fonts-freefont-ttf")
  if(BURNING_SHIP_BACKEND STREQUAL "qt")
    # Qt loads its Wayland platform plugin at run time, so no linked library names its package.
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-wayland")
  endif()
elseif(BURNING_SHIP_BACKEND STREQUAL "win32" AND TARGET burning-ship)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86)
else()
  return()
endif()
include(CPack)
