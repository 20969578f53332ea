# The web page (emscripten): the program, the emulated PC and the web host
# linked to one pigmento.js and pigmento.wasm, written with index.html to
# ${PROJECT_BINARY_DIR}/site, a folder any static web server can serve.
# Included by src/CMakeLists.txt in an emscripten build in place of the
# Linux hosts.

include(ExternalProject)
include(${PROJECT_SOURCE_DIR}/cmake/sources.cmake)

set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/host/web)
set(PIGMENTO_SITE_DIR ${PROJECT_BINARY_DIR}/site CACHE INTERNAL "the web page's folder")

# C++ exceptions end the program's runs (across frames that slept).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# nlohmann's JSON, header-only, from the build machine: the emscripten
# toolchain searches only its own system root, so the headers are linked in.
find_path(PIGMENTO_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/json-include)
file(CREATE_LINK ${PIGMENTO_NLOHMANN_INCLUDE}/nlohmann ${PROJECT_BINARY_DIR}/json-include/nlohmann SYMBOLIC)
add_library(pigmento_json INTERFACE)
target_include_directories(pigmento_json SYSTEM INTERFACE ${PROJECT_BINARY_DIR}/json-include)

pigmento_program_library()
pigmento_emulated_pc_library(pigmento_emu STATIC pigmento_json ${PIGMENTO_EMU_MEMORY_DRIVE_FILES})
pigmento_front_library()

# The glyph table: a generator built for the build machine renders the PC
# fonts with FreeType, as the headless screenshot does, into C++.
ExternalProject_Add(pigmento_glyph_table_generator
  SOURCE_DIR ${web_dir}/glyph_table
  BINARY_DIR ${PROJECT_BINARY_DIR}/glyph-table-generator
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${PROJECT_BINARY_DIR}/glyph-table-generator/pigmento_glyph_table)
set(glyph_table ${PROJECT_BINARY_DIR}/generated/glyph_table.cpp)
add_custom_command(OUTPUT ${glyph_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND ${PROJECT_BINARY_DIR}/glyph-table-generator/pigmento_glyph_table ${glyph_table}
  DEPENDS pigmento_glyph_table_generator ${PROJECT_BINARY_DIR}/glyph-table-generator/pigmento_glyph_table
  COMMENT "Baking the PC fonts into the web build")

pigmento_source_paths(WEB_SOURCES ${CMAKE_CURRENT_SOURCE_DIR} ${PIGMENTO_WEB_FILES})
add_executable(pigmento_web ${WEB_SOURCES} ${glyph_table})
target_link_libraries(pigmento_web PRIVATE pigmento_front pigmento_app pigmento_emu pigmento_json)
set(web_exports _main _malloc _free _pigmento_run _pigmento_key_event _pigmento_pointer_at _pigmento_open_gate
                _pigmento_state _pigmento_geometry _pigmento_scan_line _pigmento_chart_changed
                _pigmento_drive_list _pigmento_drive_file _pigmento_drive_put _pigmento_drive_clear
                _pigmento_drive_remove _pigmento_drive_name_for _pigmento_theme_formats _pigmento_theme)
list(JOIN web_exports "," web_exports)
# The page's script, its parts in this order ahead of the program: each
# part a file of its own, page.js, which ties them together (and makes
# Module.pigmento), after those it calls and before those that build on
# it (the canvas's layout, the key row, touch, sound, leaving).
set(web_scripts notices.js storage.js files.js share.js save_theme.js page.js layout.js keys_row.js touch.js sound.js leave.js)
set(web_pre_js)
set(web_script_paths)
foreach(script ${web_scripts})
  list(APPEND web_pre_js "SHELL:--pre-js ${web_dir}/${script}")
  list(APPEND web_script_paths ${web_dir}/${script})
endforeach()
target_link_options(pigmento_web PRIVATE
  -sENVIRONMENT=web
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=${web_exports}
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8
  ${web_pre_js})
set_property(TARGET pigmento_web APPEND PROPERTY LINK_DEPENDS ${web_script_paths})
set_target_properties(pigmento_web PROPERTIES OUTPUT_NAME pigmento SUFFIX .js
                      RUNTIME_OUTPUT_DIRECTORY ${PIGMENTO_SITE_DIR})
add_custom_command(OUTPUT ${PIGMENTO_SITE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${web_dir}/index.html ${PIGMENTO_SITE_DIR}/index.html
  DEPENDS ${web_dir}/index.html)
add_custom_target(pigmento_web_index ALL DEPENDS ${PIGMENTO_SITE_DIR}/index.html)
