# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 the Quillet developers

# Cross-compiles the engine, its tools, the bitbase library and the tests for 64-bit Windows
# with Debian's mingw-w64 (package g++-mingw-w64-x86-64): its headers, its C++ library of the
# posix thread model, its runtime and its linker, driven by clang (package clang):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# clang, because the search threads keep their own state in thread-local variables: clang
# gives Windows programs the system's own thread-local storage, one load away, where
# mingw-w64's gcc emulates it with a function call per access and the engine runs several
# times slower. The posix thread model is needed: the win32 one has no std::thread. The
# runtime is linked statically, so no mingw DLL has to lie beside the programs. Where wine is
# installed it runs the built programs (ctest, the table target).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLET_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${QUILLET_MINGW_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${QUILLET_MINGW_PREFIX})
set(CMAKE_RC_COMPILER ${QUILLET_MINGW_PREFIX}-windres)
foreach(tool AR RANLIB STRIP OBJDUMP NM)
  string(TOLOWER ${tool} name)
  set(CMAKE_${tool} /usr/bin/${QUILLET_MINGW_PREFIX}-${name} CACHE FILEPATH "")
endforeach()

# The C++ library of mingw-w64's gcc in its posix flavour (Debian: .../gcc/x86_64-w64-mingw32/
# 12-posix), the newest version if several are installed.
file(GLOB quillet_mingw_gcc_dirs LIST_DIRECTORIES true /usr/lib/gcc/${QUILLET_MINGW_PREFIX}/*-posix)
if(NOT quillet_mingw_gcc_dirs)
  message(FATAL_ERROR "no /usr/lib/gcc/${QUILLET_MINGW_PREFIX}/*-posix: install g++-mingw-w64-x86-64")
endif()
list(SORT quillet_mingw_gcc_dirs COMPARE NATURAL)
list(GET quillet_mingw_gcc_dirs -1 quillet_mingw_gcc_dir)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${quillet_mingw_gcc_dir}/include/c++
  ${quillet_mingw_gcc_dir}/include/c++/${QUILLET_MINGW_PREFIX})

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLET_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ library needs the posix thread functions after it, where clang's driver puts it last:
# the whole thread library is linked in up front.
set(quillet_mingw_link "-L${quillet_mingw_gcc_dir} -static -static-libgcc -static-libstdc++ \
-Wl,--whole-archive -lpthread -Wl,--no-whole-archive")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${quillet_mingw_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${quillet_mingw_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${quillet_mingw_link}")

find_program(QUILLET_WINE NAMES wine wine64)
if(QUILLET_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLET_WINE})
endif()
