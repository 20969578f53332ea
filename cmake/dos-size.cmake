# Prints the size of a .COM program and checks that it fits its segment.
#   cmake -DELF=prog.elf -DCOM=PROG.COM -DNM=nm -P dos-size.cmake
# The whole program, PSP, code, data, .bss and stack, lives in one 64 KiB
# segment; the linker script asserts the same, this says by how much.
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot read the symbols of ${ELF}")
endif()
foreach(sym __image_end __bss_start __stack_bottom __stack_top __bss_end)
  if(NOT symbols MATCHES "([0-9a-fA-F]+) [A-Za-z] ${sym}\n")
    message(FATAL_ERROR "${ELF} has no symbol ${sym}")
  endif()
  math(EXPR ${sym} "0x${CMAKE_MATCH_1}")
endforeach()
file(SIZE ${COM} com_size)
math(EXPR bss "${__stack_bottom} - ${__bss_start}")
math(EXPR stack "${__stack_top} - ${__stack_bottom}")
math(EXPR free "65520 - ${__bss_end}")
get_filename_component(name ${COM} NAME)
message(STATUS "${name}: ${com_size} bytes; segment: 256 PSP + ${com_size} image + ${bss} .bss + ${stack} stack = ${__bss_end} of 65520 (${free} free)")
if(__bss_end GREATER 65520)
  message(FATAL_ERROR "${name}: code, data, .bss and stack (${__bss_end} bytes) no longer fit one 64 KiB segment")
endif()
