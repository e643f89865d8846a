# The tests that need more than the headless libraries: the GL renderer through
# a fake loader, the desktop host's SDL input, the real desktop game under
# Xvfb, the simulator's whole runs and records, and the installed programs'
# command lines and files.
target_link_libraries(render_test PRIVATE mg_gl)

# The desktop's SDL input is tested with made-up events (no window) where the
# desktop game is built.
if(TARGET desktop_host_test AND TARGET mg_desktop)
  target_link_libraries(desktop_host_test PRIVATE mg_desktop)
  target_compile_definitions(desktop_host_test PRIVATE MG_DESKTOP_INPUT=1)
endif()
# The desktop game composed on a thread of its own beside the window.
if(TARGET desktop_composer_test AND TARGET mg_desktop)
  target_link_libraries(desktop_composer_test PRIVATE mg_desktop)
  target_compile_definitions(desktop_composer_test PRIVATE MG_DESKTOP_COMPOSER=1)
endif()
if(TARGET gl_driver_warmup_test AND TARGET mg_desktop)
  target_link_libraries(gl_driver_warmup_test PRIVATE mg_desktop)
  target_compile_definitions(gl_driver_warmup_test PRIVATE MG_DESKTOP_WARMUP=1)
endif()

# bench/ is declared after tests/, so its render benchmark is linked later.
function(mg_link_render_bench)
  if(TARGET render_bench)
    target_link_libraries(render_bench PRIVATE mg_gl)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL mg_link_render_bench)

# The real game in a virtual X server with software GL: title screen, PLAY
# through a real SDL mouse event, room 1 with the arena and the hero.
find_program(MG_XVFB Xvfb)
if(TARGET mossglade AND MG_XVFB)
  add_test(NAME desktop_smoke
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_smoke.sh $<TARGET_FILE:mossglade>
                   ${CMAKE_BINARY_DIR}/desktop_smoke)
  set_tests_properties(desktop_smoke PROPERTIES LABELS "e2e;desktop" TIMEOUT 180)
  # Pause, quit, the settings and the screens by key, through real SDL events.
  add_test(NAME desktop_pause_smoke
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_pause_smoke.sh $<TARGET_FILE:mossglade>
                   ${CMAKE_BINARY_DIR}/desktop_pause_smoke)
  set_tests_properties(desktop_pause_smoke PROPERTIES LABELS "e2e;desktop" TIMEOUT 300)
  if(MOSSGLADE_SANITIZE)
    # The system's GL driver, D-Bus and X libraries keep allocations to the end
    # of the process; LeakSanitizer reports them as ours. The game's own code is
    # leak-checked by every headless suite, so here ASan watches memory errors.
    set_tests_properties(desktop_smoke desktop_pause_smoke PROPERTIES
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  endif()
endif()

# The real program where things go wrong: bad frame numbers, no display, full
# disk, damaged fonts (each must end with its message and exit status).
if(TARGET mossglade AND MG_XVFB)
  add_test(NAME desktop_failures
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/desktop_failures.sh $<TARGET_FILE:mossglade>
                   ${CMAKE_BINARY_DIR}/desktop_failures)
  set_tests_properties(desktop_failures PROPERTIES LABELS "e2e;desktop" TIMEOUT 300)
  if(MOSSGLADE_SANITIZE)
    set_tests_properties(desktop_failures PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  endif()
endif()

# --- Soak: whole runs played by the simulator's bot ------------------------------
# 200 bot runs in one process, one after another through "Play Again", failing
# unless memory stays flat across them (no leaked scene objects or routines, the
# pools no bigger than their busiest moment, the live heap not climbing). Run
# under the sanitizer build in CI: ctest -L soak.
if(TARGET simulate)
  add_test(NAME simulate_soak
           COMMAND simulate --seed 20261222 --runs 200 --check-memory --quiet)
  set_tests_properties(simulate_soak PROPERTIES LABELS "soak" TIMEOUT 1800)
  # A session replays frame for frame: the same seed gives the same summary.
  add_test(NAME simulate_replay
           COMMAND ${CMAKE_COMMAND} -DSIM=$<TARGET_FILE:simulate>
                   -P ${CMAKE_CURRENT_LIST_DIR}/simulate_replay.cmake)
  set_tests_properties(simulate_replay PROPERTIES LABELS "e2e" TIMEOUT 300)
  # The designed game, pinned by the hashes of its traces for seeds 1-20.
  add_test(NAME designed_traces
           COMMAND ${CMAKE_COMMAND} -DSIM=$<TARGET_FILE:simulate> -DWORK=${CMAKE_BINARY_DIR}/designed_traces
                   -DHASHES=${CMAKE_CURRENT_LIST_DIR}/designed-traces.md5
                   -P ${CMAKE_CURRENT_LIST_DIR}/designed_traces.cmake)
  set_tests_properties(designed_traces PROPERTIES LABELS "e2e" TIMEOUT 600)
  # What a session was fed, played back into a fresh one, tells the same story.
  add_test(NAME simulate_record_replay
           COMMAND ${CMAKE_COMMAND} -DSIM=$<TARGET_FILE:simulate> -DWORK=${CMAKE_BINARY_DIR}/simulate_record_replay
                   -P ${CMAKE_CURRENT_LIST_DIR}/simulate_record_replay.cmake)
  set_tests_properties(simulate_record_replay PROPERTIES LABELS "e2e" TIMEOUT 600)
  add_test(NAME simulate_frames_plays_on
           COMMAND ${CMAKE_COMMAND} -DSIM=$<TARGET_FILE:simulate>
                   -P ${CMAKE_CURRENT_LIST_DIR}/simulate_frames.cmake)
  set_tests_properties(simulate_frames_plays_on PROPERTIES LABELS "e2e" TIMEOUT 120)
  add_test(NAME simulate_write_failures
           COMMAND ${CMAKE_COMMAND} -DSIM=$<TARGET_FILE:simulate> -DWORK=${CMAKE_BINARY_DIR}/simulate_failures
                   -P ${CMAKE_CURRENT_LIST_DIR}/simulate_failures.cmake)
  set_tests_properties(simulate_write_failures PROPERTIES LABELS "e2e" TIMEOUT 120)
endif()
# --- end of soak ------------------------------------------------------------------

# --- Installing: the desktop game's data lookup and command line, the menu entry
# and the metainfo. The lookup and the options are plain C++; without the
# desktop host their sources are compiled into the tests themselves.
foreach(test data_paths_test command_line_test)
  if(TARGET ${test})
    if(TARGET mg_desktop)
      target_link_libraries(${test} PRIVATE mg_desktop)
    else()
      target_sources(${test} PRIVATE ${CMAKE_SOURCE_DIR}/platform/hosts/desktop/DataPaths.cpp
                                     ${CMAKE_SOURCE_DIR}/platform/hosts/desktop/DesktopOptions.cpp)
    endif()
  endif()
endforeach()
if(TARGET simulate AND TARGET spritesheet)
  add_test(NAME command_line_tools
           COMMAND ${CMAKE_COMMAND} "-DGAME=$<$<TARGET_EXISTS:mossglade>:$<TARGET_FILE:mossglade>>"
                   -DSIM=$<TARGET_FILE:simulate> -DSHEET=$<TARGET_FILE:spritesheet> -DVERSION=${PROJECT_VERSION}
                   -P ${CMAKE_CURRENT_LIST_DIR}/command_line_tools.cmake)
  set_tests_properties(command_line_tools PROPERTIES LABELS install TIMEOUT 300)
endif()
find_program(MG_DESKTOP_FILE_VALIDATE desktop-file-validate)
if(MG_DESKTOP_FILE_VALIDATE AND DEFINED MOSSGLADE_APP_ID)
  add_test(NAME desktop_file_valid
           COMMAND ${MG_DESKTOP_FILE_VALIDATE} ${CMAKE_SOURCE_DIR}/tools/linux/${MOSSGLADE_APP_ID}.desktop)
  set_tests_properties(desktop_file_valid PROPERTIES LABELS install)
endif()
find_program(MG_APPSTREAMCLI appstreamcli)
if(MG_APPSTREAMCLI AND DEFINED MOSSGLADE_APP_ID)
  add_test(NAME metainfo_valid
           COMMAND ${MG_APPSTREAMCLI} validate --no-net ${CMAKE_BINARY_DIR}/dist/${MOSSGLADE_APP_ID}.metainfo.xml)
  set_tests_properties(metainfo_valid PROPERTIES LABELS install)
endif()
# --- end of installing ------------------------------------------------------------

# The desktop command line and the display check are plain C++: its test compiles it in directly, so
# it runs in every build, with or without SDL.
if(TARGET desktop_options_test)
  target_sources(desktop_options_test PRIVATE ${CMAKE_SOURCE_DIR}/platform/hosts/desktop/DesktopOptions.cpp
                                              ${CMAKE_SOURCE_DIR}/platform/hosts/desktop/DisplayCheck.cpp)
endif()
