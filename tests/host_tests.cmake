# Host spine tests: pure pieces, the runtime on the dummy video driver, the
# real executable as a process, and an end-to-end run under Xvfb.

# A test-only executable: the real host entry with the real guest, except
# that KELVRA_PROBE_STAGE=main|tick|render makes that entry return 7.
add_executable(kelvra_host_probe runtime/entry/host_probe_main.cpp)
target_link_libraries(kelvra_host_probe PRIVATE kelvra_guest kelvra_host_runtime)
target_compile_options(kelvra_host_probe PRIVATE ${KELVRA_WARNINGS})
kelvra_uses_state_slots(kelvra_host_probe)

add_executable(kelvra_host_tests
  app/frame_unpack_test.cpp
  runtime/assets/asset_paths_test.cpp
  runtime/context/display_math_test.cpp
  runtime/events/event_pump_test.cpp
  runtime/entry/host_process_test.cpp
  runtime/entry/host_report_test.cpp
  runtime/entry/host_requests_test.cpp
  runtime/events/input_events_test.cpp
  runtime/video/window_fit_test.cpp
  runtime/entry/pacing_test.cpp
  runtime/assets/provenance_test.cpp
  runtime/replay/replay_import_test.cpp
  runtime/replay/replay_process_test.cpp
  runtime/entry/runtime_driver_test.cpp
  runtime/storage/storage_path_length_test.cpp
  runtime/storage/storage_process_test.cpp
  runtime/storage/storage_test.cpp
  runtime/video/window_test.cpp
  runtime/platform/console_close_test.cpp
  runtime/platform/platform_files_test.cpp
  runtime/gfx/font_process_test.cpp
  tools/replay_tool_test.cpp)
target_link_libraries(kelvra_host_tests PRIVATE kelvra_guest kelvra_host_runtime GTest::gtest_main)
# The Windows device-name rules are plain string logic, tested here too.
target_sources(kelvra_host_tests PRIVATE ${CMAKE_SOURCE_DIR}/runtime/platform/windows/windows_device_names.cpp)
target_include_directories(kelvra_host_tests PRIVATE ${CMAKE_SOURCE_DIR}/runtime/platform/windows)
target_compile_options(kelvra_host_tests PRIVATE ${KELVRA_WARNINGS})
target_compile_definitions(kelvra_host_tests PRIVATE
  KELVRA_GAME_EXE="$<TARGET_FILE:tobrel_raroz>"
  KELVRA_PROBE_EXE="$<TARGET_FILE:kelvra_host_probe>"
  KELVRA_REPLAY_TOOL="$<TARGET_FILE:kelvra_replay>")
add_dependencies(kelvra_host_tests tobrel_raroz kelvra_host_probe kelvra_replay kelvra_build_commit)
# The start line's commit (generated/build_commit.h).
target_include_directories(kelvra_host_tests PRIVATE ${KELVRA_GENERATED_DIR})
kelvra_uses_state_slots(kelvra_host_tests)
gtest_discover_tests(kelvra_host_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "SDL_VIDEO_DRIVER=dummy;SDL_AUDIO_DRIVER=dummy")

# The game under a real X server, driven by xdotool; skipped without them.
find_package(X11)
if(X11_FOUND)
  add_executable(kelvra_x11_close_window runtime/entry/x11_close_window.cpp)
  target_link_libraries(kelvra_x11_close_window PRIVATE X11::X11)
  set(KELVRA_X11_CLOSE $<TARGET_FILE:kelvra_x11_close_window>)
else()
  set(KELVRA_X11_CLOSE "")
endif()
add_test(NAME host_x11_end_to_end
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/runtime/entry/host_x11_test.sh $<TARGET_FILE:tobrel_raroz>
          $<TARGET_FILE:kelvra_host_probe> "${KELVRA_X11_CLOSE}")
set_tests_properties(host_x11_end_to_end PROPERTIES LABELS x11 SKIP_RETURN_CODE 77 TIMEOUT 120)

# Presentation under a real window manager: Xvfb with openbox, started by
# the script; skipped when either is missing.
if(X11_FOUND)
  add_executable(kelvra_window_manager_tests runtime/video/window_manager_test.cpp runtime/video/x11_window_state.cpp)
  target_link_libraries(kelvra_window_manager_tests PRIVATE kelvra_guest kelvra_host_runtime X11::X11
                        GTest::gtest_main)
  target_compile_options(kelvra_window_manager_tests PRIVATE ${KELVRA_WARNINGS})
  kelvra_uses_state_slots(kelvra_window_manager_tests)
  add_test(NAME host_window_manager
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/runtime/video/window_manager_test.sh
            $<TARGET_FILE:kelvra_window_manager_tests> $<TARGET_FILE:tobrel_raroz>)
  # Serial: window managers answer slowly on a loaded machine, and the window
  # system only waits so long for them.
  set_tests_properties(host_window_manager PROPERTIES LABELS x11 SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE)
endif()

# The save folder's edges, each a real start of the probe: a damaged
# settings file, a restart right after a kill (ten rounds) and a second game,
# data homes against the XDG rules, an append-only folder. Slow.
add_executable(kelvra_save_folder_edges_test runtime/storage/save_folder_edges_test.cpp)
target_link_libraries(kelvra_save_folder_edges_test PRIVATE GTest::gtest_main)
target_compile_options(kelvra_save_folder_edges_test PRIVATE ${KELVRA_WARNINGS})
target_compile_definitions(kelvra_save_folder_edges_test PRIVATE KELVRA_PROBE_EXE="$<TARGET_FILE:kelvra_host_probe>"
  KELVRA_GAME_EXE="$<TARGET_FILE:tobrel_raroz>")
add_dependencies(kelvra_save_folder_edges_test kelvra_host_probe tobrel_raroz)
add_test(NAME save_folder_edges COMMAND kelvra_save_folder_edges_test)
set_tests_properties(save_folder_edges PROPERTIES LABELS slow TIMEOUT 600
  ENVIRONMENT "SDL_VIDEO_DRIVER=dummy;SDL_AUDIO_DRIVER=dummy")

# The save against faults in the calls the system answers: a library
# preloaded into the probe fails chosen calls on the save file. Slow.
add_library(kelvra_fault_preload MODULE runtime/storage/fault_preload.c)
target_link_libraries(kelvra_fault_preload PRIVATE ${CMAKE_DL_LIBS})
# The sanitizers' runtime is not in the library: it runs in any process.
target_compile_options(kelvra_fault_preload PRIVATE -fno-sanitize=all)
target_link_options(kelvra_fault_preload PRIVATE -fno-sanitize=all)
add_executable(kelvra_save_faults_test runtime/storage/save_faults_test.cpp)
target_link_libraries(kelvra_save_faults_test PRIVATE GTest::gtest_main)
target_compile_options(kelvra_save_faults_test PRIVATE ${KELVRA_WARNINGS})
target_compile_definitions(kelvra_save_faults_test PRIVATE KELVRA_PROBE_EXE="$<TARGET_FILE:kelvra_host_probe>"
  KELVRA_FAULT_PRELOAD="$<TARGET_FILE:kelvra_fault_preload>")
add_dependencies(kelvra_save_faults_test kelvra_host_probe kelvra_fault_preload)
add_test(NAME save_faults COMMAND kelvra_save_faults_test)
set_tests_properties(save_faults PROPERTIES LABELS slow TIMEOUT 600
  ENVIRONMENT "SDL_VIDEO_DRIVER=dummy;SDL_AUDIO_DRIVER=dummy")

# Saves written by the save worker against a disk that holds it: the fault
# library is preloaded into the test itself, its syncs waiting on a gate
# file the test opens.
add_executable(kelvra_save_queue_test runtime/storage/save_queue_test.cpp)
target_link_libraries(kelvra_save_queue_test PRIVATE kelvra_host_runtime GTest::gtest_main)
target_compile_options(kelvra_save_queue_test PRIVATE ${KELVRA_WARNINGS})
add_dependencies(kelvra_save_queue_test kelvra_fault_preload)
add_test(NAME save_queue COMMAND kelvra_save_queue_test)
set_tests_properties(save_queue PROPERTIES TIMEOUT 300
  ENVIRONMENT "LD_PRELOAD=$<TARGET_FILE:kelvra_fault_preload>;SDL_VIDEO_DRIVER=dummy;SDL_AUDIO_DRIVER=dummy")

# Saves against SIGKILL: a session that saves on every tick, killed at
# random moments over a hundred times; the save must always be whole. Slow.
add_executable(kelvra_save_kill_loop_test runtime/storage/save_kill_loop_test.cpp)
target_link_libraries(kelvra_save_kill_loop_test PRIVATE GTest::gtest_main)
target_compile_options(kelvra_save_kill_loop_test PRIVATE ${KELVRA_WARNINGS})
target_compile_definitions(kelvra_save_kill_loop_test PRIVATE KELVRA_PROBE_EXE="$<TARGET_FILE:kelvra_host_probe>")
add_dependencies(kelvra_save_kill_loop_test kelvra_host_probe)
add_test(NAME save_kill_loop COMMAND kelvra_save_kill_loop_test)
set_tests_properties(save_kill_loop PROPERTIES LABELS slow TIMEOUT 900
  ENVIRONMENT "SDL_VIDEO_DRIVER=dummy;SDL_AUDIO_DRIVER=dummy")

# A deliberately desynchronised build of the replay tool: the guest with its
# simulation step counting two per step (KELVRA_TEST_DESYNC in app/sim/sim.cpp)
# and otherwise the same objects, identity and layout, so that recordings of
# the game are accepted and diverge, for checking the named divergence
# report. Test-only: the game is never built this way.
add_library(kelvra_guest_desync_step OBJECT ${CMAKE_SOURCE_DIR}/app/sim/sim.cpp)
target_include_directories(kelvra_guest_desync_step PRIVATE
  $<TARGET_PROPERTY:kelvra_guest,INCLUDE_DIRECTORIES>)
target_compile_options(kelvra_guest_desync_step PRIVATE ${KELVRA_WARNINGS} ${KELVRA_GUEST_FLOAT_FLAGS})
target_compile_definitions(kelvra_guest_desync_step PRIVATE KELVRA_TEST_DESYNC)
set_target_properties(kelvra_guest_desync_step PROPERTIES POSITION_INDEPENDENT_CODE ON)
kelvra_uses_state_slots(kelvra_guest_desync_step)
add_executable(kelvra_replay_desync ${CMAKE_SOURCE_DIR}/tools/replay_tool.cpp ${CMAKE_SOURCE_DIR}/tools/replay_commands.cpp
  ${CMAKE_SOURCE_DIR}/tools/package_check.cpp ${CMAKE_SOURCE_DIR}/tools/state_snapshot_file.cpp
  "$<FILTER:$<TARGET_OBJECTS:kelvra_guest>,EXCLUDE,/sim/sim\\.cpp\\.o$>"
  $<TARGET_OBJECTS:kelvra_guest_desync_step>)
target_include_directories(kelvra_replay_desync PRIVATE $<TARGET_PROPERTY:kelvra_guest,INCLUDE_DIRECTORIES>)
target_link_libraries(kelvra_replay_desync PRIVATE kelvra_verify_core)
target_compile_options(kelvra_replay_desync PRIVATE ${KELVRA_WARNINGS})
kelvra_uses_state_slots(kelvra_replay_desync)
add_dependencies(kelvra_replay_desync kelvra_guest kelvra_build_commit)

# Recordings with a state sidecar verified by the desynchronised build: the
# report names the slots that differ; a sidecar of another build, a
# truncated one and a missing one change nothing but the report's lines.
add_test(NAME replay_sidecar_divergence
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/replay_sidecar.sh $<TARGET_FILE:kelvra_replay>
          $<TARGET_FILE:kelvra_replay_desync> $<TARGET_FILE:kelvra_state>
          ${CMAKE_CURRENT_SOURCE_DIR}/tools/fixtures/session.script $<TARGET_FILE:tobrel_raroz>)

# One game per save folder: two real games on one folder under Xvfb, the
# second answered through its message box; skipped without Xvfb or xdotool.
add_test(NAME save_folder_lock
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/runtime/storage/save_folder_lock_test.sh $<TARGET_FILE:tobrel_raroz>
          $<TARGET_FILE:kelvra_host_probe>)
set_tests_properties(save_folder_lock PROPERTIES LABELS "x11;slow" SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE)

# The game on a headless Wayland compositor (weston, software rendering, a
# scale-2 output) with SDL's own choice of video driver; skipped only when
# weston is missing or cannot start.
add_test(NAME host_wayland_session
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/runtime/video/wayland_session_test.sh $<TARGET_FILE:tobrel_raroz>)
set_tests_properties(host_wayland_session PROPERTIES LABELS "wayland;slow" SKIP_RETURN_CODE 77 TIMEOUT 180)
add_executable(kelvra_video_driver_tests runtime/video/video_drivers_test.cpp)
find_package(SDL3 CONFIG REQUIRED)
target_link_libraries(kelvra_video_driver_tests PRIVATE SDL3::SDL3 GTest::gtest_main)
target_compile_options(kelvra_video_driver_tests PRIVATE ${KELVRA_WARNINGS})
gtest_discover_tests(kelvra_video_driver_tests DISCOVERY_TIMEOUT 60)

# kelvra_replay's subcommand table: which commands a build offers and runs.
add_executable(kelvra_replay_commands_tests tools/replay_commands_test.cpp ${CMAKE_SOURCE_DIR}/tools/replay_commands.cpp)
target_include_directories(kelvra_replay_commands_tests PRIVATE ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(kelvra_replay_commands_tests PRIVATE GTest::gtest_main)
target_compile_options(kelvra_replay_commands_tests PRIVATE ${KELVRA_WARNINGS})
gtest_discover_tests(kelvra_replay_commands_tests DISCOVERY_TIMEOUT 60)
