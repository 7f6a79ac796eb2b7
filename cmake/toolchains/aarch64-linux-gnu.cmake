# SPDX-License-Identifier: MIT
# Cross build for 64-bit Arm Linux with Debian's aarch64-linux-gnu toolchain and the :arm64
# packages of the libraries it links (libpng, GoogleTest, Google Benchmark); run under
# qemu-aarch64, which finds the Arm loader and libraries where Debian's multiarch puts them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The :arm64 libraries lie in /usr/lib/aarch64-linux-gnu, found through the library architecture
# that CMake takes from the compiler; programs are the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# ctest runs the tests and the render through qemu's user mode.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
