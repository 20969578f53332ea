# Toolchain for PIGMENTO.COM: the system's own GNU compiler producing 16-bit
# real-mode code for DOS on a 386 or later, linked with ld into an ELF image
# and turned into a flat .COM by objcopy (see src/pc/dos/CMakeLists.txt).
#
#   cmake -S src/pc/dos -B build-dos --toolchain cmake/dos-toolchain.cmake
#
# -m16 gives real-mode code with 32-bit operand and address prefixes; it
# targets i686 unless told otherwise, and the cmov instructions of i686 hang
# 386-class machines (and DOSBox), hence -march=i386.

set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

find_program(PIGMENTO_DOS_GXX NAMES g++ REQUIRED)
find_program(PIGMENTO_DOS_GCC NAMES gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${PIGMENTO_DOS_GXX})
set(CMAKE_ASM_COMPILER ${PIGMENTO_DOS_GCC})
find_program(CMAKE_LINKER NAMES ld REQUIRED)
find_program(CMAKE_OBJCOPY NAMES objcopy REQUIRED)
find_program(CMAKE_NM NAMES nm REQUIRED)

# There is no C library or start-up object for this target: the compiler
# checks build static libraries instead of programs.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

get_filename_component(_pigmento_cmake_dir ${CMAKE_CURRENT_LIST_FILE} DIRECTORY)

# The flags live in variables that the DOS project applies with
# add_compile_options and add_link_options, not in the cached
# CMAKE_CXX_FLAGS: this file is read again at every configure, so a change
# here reaches existing build folders too.
#
# -m16 -march=i386: 16-bit real-mode code for a 386.
set(PIGMENTO_DOS_CPU_FLAGS -m16 -march=i386)
# For C++ (and at the link, where link-time optimisation compiles):
# freestanding, for size. The PSP lies at DS:0000, so reads through address
# 0 are real reads and must not become traps. -m16 defines the same macros
# as -m32 (__linux__ among them): PIGMENTO_DOS tells the DOS build apart.
set(PIGMENTO_DOS_CXX_FLAGS
  -Os -ffreestanding -fno-exceptions -fno-rtti -nostdlib
  -fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-stack-protector
  -fomit-frame-pointer -ffunction-sections -fdata-sections
  -fno-pic -fno-pie -fno-delete-null-pointer-checks --param=min-pagesize=0
  -mpreferred-stack-boundary=2 -flto -flto-partition=one -fno-inline-functions-called-once
  -g -DPIGMENTO_DOS=1)
# Every C++ header wants gnu/stubs-32.h under -m16 and there is no 32-bit
# libc on the build machine: this folder holds an empty one.
set(PIGMENTO_DOS_SYSTEM_INCLUDE ${_pigmento_cmake_dir}/m16-include)

# No build-type flags: the image is always built for size.
foreach(_config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  set(CMAKE_CXX_FLAGS_${_config}_INIT "")
  set(CMAKE_ASM_FLAGS_${_config}_INIT "")
endforeach()

# Link-time optimisation over the whole program (one partition) makes the
# image about an eighth smaller; so the compiler driver links, which runs ld
# with the LTO plugin. Into an ELF image at offset 100h, never with the
# host's libgcc, which is 64-bit code (src/pc/dos/runtime.cpp has the helpers
# the compiler calls). <LINK_FLAGS> carries the flags and the linker script.
set(CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_CXX_COMPILER> <FLAGS> -nostdlib -nostartfiles -static -no-pie -Wl,--gc-sections -Wl,--build-id=none -Wl,--oformat,elf32-i386 <LINK_FLAGS> <OBJECTS> -o <TARGET>")

