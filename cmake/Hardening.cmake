# SPDX-License-Identifier: MIT
# Debian's hardening for the Linux programs, as `dpkg-buildflags` gives it with hardening=+all:
# fortified C library calls, stack protector, control-flow protection where the CPU has it,
# format-string errors, read-only relocations bound at start-up, and position-independent
# executables. None of them touches the picture's arithmetic. The sanitizer and fuzzer builds go
# without (their presets turn it off): their run times replace the very calls that fortifying
# wraps.
option(BURNING_SHIP_HARDENING "Build with Debian's hardening flags (Linux)" ON)
if(NOT BURNING_SHIP_HARDENING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

# Fortifying needs the optimiser; a build without it would only be warned.
set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE>" "$<${optimised}:-D_FORTIFY_SOURCE=2>"
                    -fstack-protector-strong -Wformat -Werror=format-security)
# x86's CET; other CPUs' compilers refuse the flag.
check_cxx_compiler_flag(-fcf-protection BURNING_SHIP_HAS_CF_PROTECTION)
if(BURNING_SHIP_HAS_CF_PROTECTION)
  add_compile_options(-fcf-protection)
endif()
add_link_options("LINKER:-z,relro" "LINKER:-z,now")

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
