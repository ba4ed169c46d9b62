# The graphics layer behind the host spine: the real runtime and guest on
# the offscreen video driver with the software renderer. Each test runs in a
# process of its own (the asset root is fixed once per process).
add_executable(kelvra_gfx_wiring_tests runtime/gfx/gfx_wiring_test.cpp)
target_link_libraries(kelvra_gfx_wiring_tests PRIVATE kelvra_guest kelvra_host_runtime GTest::gtest_main)
target_compile_options(kelvra_gfx_wiring_tests PRIVATE ${KELVRA_WARNINGS})
target_compile_definitions(kelvra_gfx_wiring_tests PRIVATE KELVRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
kelvra_uses_state_slots(kelvra_gfx_wiring_tests)
gtest_discover_tests(kelvra_gfx_wiring_tests DISCOVERY_TIMEOUT 60)

# Frame captures: the PNG and BMP writers read back by SDL_image, SDL's BMP
# loader and Python's zlib; captures of frames drawn on the software
# renderer (offscreen); and the real game capturing and stopping.
add_executable(kelvra_capture_tests
  runtime/gfx/capture_frame_test.cpp
  runtime/gfx/capture_process_test.cpp
  runtime/gfx/capture_writers_test.cpp)
target_link_libraries(kelvra_capture_tests PRIVATE kelvra_gfx GTest::gtest_main)
target_compile_options(kelvra_capture_tests PRIVATE ${KELVRA_WARNINGS})
target_compile_definitions(kelvra_capture_tests PRIVATE
  KELVRA_GAME_EXE="$<TARGET_FILE:tobrel_raroz>"
  KELVRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  KELVRA_PYTHON="${Python3_EXECUTABLE}"
  KELVRA_PNG_CHECK="${CMAKE_CURRENT_SOURCE_DIR}/runtime/gfx/png_check.py")
add_dependencies(kelvra_capture_tests tobrel_raroz)
gtest_discover_tests(kelvra_capture_tests DISCOVERY_TIMEOUT 60)

# The performance overlay and the startup render test: texts and rules
# without a window, then drawing and read-back on the software renderer.
add_executable(kelvra_overlay_tests
  runtime/gfx/notice_layout_test.cpp
  runtime/gfx/overlay_text_test.cpp
  runtime/gfx/perf_overlay_test.cpp
  runtime/gfx/startup_render_test_test.cpp)
target_link_libraries(kelvra_overlay_tests PRIVATE kelvra_gfx GTest::gtest_main)
target_compile_options(kelvra_overlay_tests PRIVATE ${KELVRA_WARNINGS})
gtest_discover_tests(kelvra_overlay_tests DISCOVERY_TIMEOUT 60)
