# Cross-builds for 64-bit ARM Linux with Debian's cross compiler (crossbuild-essential-arm64)
# against the arm64 builds of the libraries (multiarch :arm64 packages in /usr/lib/aarch64-linux-gnu).
# Programs built here run under qemu-aarch64: ctest, test discovery and the demo go through it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Only the arm64 .pc files: the build machine's would name x86-64 libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# The loader and every library come from the multiarch folders (libc6:arm64 and the :arm64
# packages). Not `-L /usr/aarch64-linux-gnu`: that pairs the cross package's loader with the
# multiarch libc of another build, and then a second thread hangs the program.
find_program(RAGBRAWL_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RAGBRAWL_QEMU_AARCH64} -L /)
