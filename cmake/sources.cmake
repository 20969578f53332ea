# Every source of the program, the emulated PC and the Linux hosts, by name
# (relative to src/): a file that goes missing stops the configure instead of
# silently leaving a part out. The DOS build takes PIGMENTO_APP_FILES too.

# The program (src/app).
set(PIGMENTO_APP_FILES
  app/display/adapter.cpp
  app/display/ansi.cpp
  app/display/console_dos_handlers.cpp
  app/display/console_end.cpp
  app/display/console_files.cpp
  app/display/console_keyboard.cpp
  app/display/console_memory.cpp
  app/display/console_numbers.cpp
  app/display/console_params.cpp
  app/display/console_screen.cpp
  app/display/console_start.cpp
  app/display/console_time.cpp
  app/display/notice.cpp
  app/display/sound.cpp
  app/display/text_output.cpp
  app/editor/border_editor.cpp
  app/editor/chart.cpp
  app/editor/editing_help.cpp
  app/editor/help_panel.cpp
  app/editor/io_error_messages.cpp
  app/editor/main_screen.cpp
  app/editor/palette_editor.cpp
  app/editor/palette_table.cpp
  app/editor/panel_texts.cpp
  app/editor/reset.cpp
  app/editor/save_dialogue.cpp
  app/editor/screen_snapshot.cpp
  app/editor/selection_loop.cpp
  app/editor/side_panel_texts.cpp
  app/editor/status_line.cpp
  app/effects/side_panel.cpp
  app/effects/ticker_text.cpp
  app/effects/title_page.cpp
  app/lineedit/line_editor.cpp
  app/lineedit/word_moves.cpp
  app/mouse/click_zones.cpp
  app/mouse/driver.cpp
  app/mouse/poll.cpp
  app/startup/app_state.cpp
  app/startup/command_line.cpp
  app/startup/interactive_exit.cpp
  app/startup/interactive_start.cpp
  app/startup/main_sequence.cpp
  app/startup/settings_line.cpp
)

# The emulated PC (src/pc/emu).
set(PIGMENTO_EMU_FILES
  pc/emu/board.cpp
  pc/emu/boot.cpp
  pc/emu/cp437.cpp
  pc/emu/dos_console.cpp
  pc/emu/dos_files.cpp
  pc/emu/dos_handlers.cpp
  pc/emu/dos_memory.cpp
  pc/emu/dos_names.cpp
  pc/emu/dos_paths.cpp
  pc/emu/int10.cpp
  pc/emu/int10_cursor.cpp
  pc/emu/int10_mode.cpp
  pc/emu/int10_palette.cpp
  pc/emu/int10_state.cpp
  pc/emu/int10_text.cpp
  pc/emu/int15.cpp
  pc/emu/int16_keyboard.cpp
  pc/emu/int21.cpp
  pc/emu/int33_mouse.cpp
  pc/emu/machine.cpp
  pc/emu/machine_file.cpp
  pc/emu/message_text.cpp
  pc/emu/seam.cpp
  pc/emu/speaker.cpp
  pc/emu/vga.cpp
  pc/emu/video_modes.cpp
)

# The drive's store on the host's file system (src/pc/emu), which the Linux
# hosts link with the emulated PC; the web page links the store in memory.
set(PIGMENTO_EMU_POSIX_DRIVE_FILES
  pc/emu/host_directory.cpp
  pc/emu/host_file.cpp
)

# The drive's store in memory (src/pc/emu), for a host with no file system
# of its own: the web page links it with the emulated PC.
set(PIGMENTO_EMU_MEMORY_DRIVE_FILES
  pc/emu/memory_drive.cpp
  pc/emu/memory_drive_names.cpp
)

# The front end every host adapts (src/front): the PC's facts (front/pc) and
# the hosts' services (front/services).
set(PIGMENTO_FRONT_FILES
  front/pc/command_tail.cpp
  front/pc/keyboard.cpp
  front/pc/monitor.cpp
  front/pc/monitor_changes.cpp
  front/pc/text_rows.cpp
  front/pc/run.cpp
  front/pc/run_end.cpp
  front/pc/settings_line.cpp
  front/pc/run_world.cpp
  front/pc/theme.cpp
  front/pc/theme_writers.cpp
  front/services/input_queue.cpp
  front/services/machine_merge.cpp
  front/services/message_lines.cpp
  front/services/pacer.cpp
  front/services/polling.cpp
)

# The PC's text-mode fonts, rendered with FreeType (src/front/pc/font.h): for
# the hosts that draw pixels, the headless screenshot and the web page's
# glyph table, which renders them at build time.
set(PIGMENTO_FRONT_FONT_FILES
  front/pc/font.cpp
)

# The headless host, everything but main (src/host/headless).
set(PIGMENTO_HEADLESS_FILES
  host/headless/feeder.cpp
  host/headless/headless.cpp
  host/headless/output_file.cpp
  host/headless/report.cpp
  host/headless/screenshot.cpp
  host/headless/script.cpp
)

# The terminal host (src/host/terminal).
set(PIGMENTO_TERMINAL_FILES
  host/terminal/chart_colours.cpp
  host/terminal/colour_handoff.cpp
  host/terminal/colour_query.cpp
  host/terminal/command_line_host.cpp
  host/terminal/escapes.cpp
  host/terminal/grow.cpp
  host/terminal/handoff.cpp
  host/terminal/host.cpp
  host/terminal/input.cpp
  host/terminal/keys.cpp
  host/terminal/machine_store.cpp
  host/terminal/options.cpp
  host/terminal/presenter.cpp
  host/terminal/renderer.cpp
  host/terminal/screen.cpp
  host/terminal/shown_colours.cpp
  host/terminal/state_file.cpp
  host/terminal/store_lock.cpp
  host/terminal/terminal.cpp
  host/terminal/terminal_colours.cpp
  host/terminal/terminal_record.cpp
  host/terminal/terminfo.cpp
  host/terminal/theme_export.cpp
  host/terminal/tty.cpp
  host/terminal/view.cpp
)

# The web page's host (src/host/web), for the emscripten build.
set(PIGMENTO_WEB_FILES
  host/web/keys.cpp
  host/web/main.cpp
  host/web/monitor_raster.cpp
  host/web/page.cpp
  host/web/page_drive_root.cpp
  host/web/run_summary.cpp
  host/web/speaker_feed.cpp
  host/web/theme_files.cpp
  host/web/web_host.cpp
)

# Names relative to src/ as absolute paths.
function(pigmento_source_paths out root)
  set(paths)
  foreach(file ${ARGN})
    list(APPEND paths ${root}/${file})
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

# The layers every build links, each a library over the one before, for
# src/CMakeLists.txt and src/host/web/web.cmake alike (called from src/):
# the program, pigmento_app.
macro(pigmento_program_library)
  pigmento_source_paths(APP_SOURCES ${CMAKE_CURRENT_SOURCE_DIR} ${PIGMENTO_APP_FILES})
  add_library(pigmento_app STATIC ${APP_SOURCES})
  target_include_directories(pigmento_app PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
endmacro()

# The emulated PC, as library `name` of `kind` (STATIC, OBJECT), with
# nlohmann's JSON from target `json`, and the files after it (a store of
# its drives) besides.
macro(pigmento_emulated_pc_library name kind json)
  pigmento_source_paths(EMU_SOURCES ${CMAKE_CURRENT_SOURCE_DIR} ${PIGMENTO_EMU_FILES} ${ARGN})
  add_library(${name} ${kind} ${EMU_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${json})
endmacro()

# The front end, pigmento_front, over pigmento_emu and pigmento_app.
macro(pigmento_front_library)
  pigmento_source_paths(FRONT_SOURCES ${CMAKE_CURRENT_SOURCE_DIR} ${PIGMENTO_FRONT_FILES})
  add_library(pigmento_front STATIC ${FRONT_SOURCES})
  target_include_directories(pigmento_front PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(pigmento_front PUBLIC pigmento_emu pigmento_app)
endmacro()
