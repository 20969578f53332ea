# Libraries that the program opens at the first call of one of their
# functions (src/host/libraries) instead of linking them: the targets that
# use them get their headers, and forwarders that open the library by its
# SONAME, read here from the library the build found.

add_library(pigmento_loaded_library STATIC ${PROJECT_SOURCE_DIR}/src/host/libraries/loaded_library.cpp)
target_include_directories(pigmento_loaded_library PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(pigmento_loaded_library PUBLIC ${CMAKE_DL_LIBS})

# The Debian packages of the loaded libraries, for the package's Depends
# (dpkg-shlibdeps sees only linked libraries).
set(PIGMENTO_LOADED_PACKAGES "" CACHE INTERNAL "Debian packages of the libraries opened at run time")

# The file that `imported` (an imported library target) links.
function(pigmento_library_file out imported)
  foreach(property IMPORTED_LOCATION IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_RELWITHDEBINFO
                   IMPORTED_LOCATION_NOCONFIG INTERFACE_LINK_LIBRARIES)
    get_target_property(files ${imported} ${property})
    foreach(file IN LISTS files)
      if(file MATCHES "\\.so(\\.|$)" AND EXISTS "${file}")
        set(${out} "${file}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  message(FATAL_ERROR "${imported}: no shared library file to open at run time")
endfunction()

# target: a static library of `sources` (the forwarders) with the headers of
# `imported`; `define` names the compile definition that carries the SONAME.
function(pigmento_loaded_library target imported define)
  pigmento_library_file(file ${imported})
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT dynamic MATCHES "SONAME +([^\n ]+)")
    message(FATAL_ERROR "${file}: no SONAME")
  endif()
  set(soname ${CMAKE_MATCH_1})
  add_library(${target} STATIC ${ARGN})
  target_link_libraries(${target} PUBLIC pigmento_loaded_library)
  foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS)
    get_target_property(value ${imported} ${property})
    if(value)
      set_property(TARGET ${target} APPEND PROPERTY ${property} ${value})
      string(REPLACE INTERFACE_ "" own ${property})
      set_property(TARGET ${target} APPEND PROPERTY ${own} ${value})
    endif()
  endforeach()
  target_compile_definitions(${target} PRIVATE ${define}="${soname}")

  get_filename_component(real ${file} DIRECTORY)
  find_program(PIGMENTO_DPKG_QUERY dpkg-query)
  if(PIGMENTO_DPKG_QUERY)
    execute_process(COMMAND ${PIGMENTO_DPKG_QUERY} -S ${real}/${soname} OUTPUT_VARIABLE owner
                    ERROR_QUIET RESULT_VARIABLE rc)
    if(rc EQUAL 0 AND owner MATCHES "^([^:,]+)")
      set(packages ${PIGMENTO_LOADED_PACKAGES})
      list(APPEND packages ${CMAKE_MATCH_1})
      list(REMOVE_DUPLICATES packages)
      set(PIGMENTO_LOADED_PACKAGES "${packages}" CACHE INTERNAL "Debian packages of the libraries opened at run time")
    endif()
  endif()
endfunction()
