# The tests built for Windows and run under Wine: the platform layer
# (storage with its atomic replace and refusals, paths, the console choice),
# the replay format and its hashing (SHA-256 through Windows CNG, checked
# against the FIPS 180 vectors), the save code, and kelvra_replay's commands
# (no scripted sessions on Windows).
add_executable(kelvra_windows_tests
  runtime/platform/console_close_test.cpp
  runtime/platform/platform_files_test.cpp
  runtime/platform/platform_files_windows_test.cpp
  runtime/replay/replay_test.cpp
  runtime/replay/json_text_test.cpp
  app/game/save_code_test.cpp
  tools/replay_commands_test.cpp
  ${CMAKE_SOURCE_DIR}/tools/replay_commands.cpp)
target_link_libraries(kelvra_windows_tests PRIVATE kelvra_guest kelvra_host_runtime GTest::gtest_main)
target_include_directories(kelvra_windows_tests PRIVATE ${CMAKE_SOURCE_DIR}/runtime/platform/windows
  ${CMAKE_SOURCE_DIR}/tools)
target_compile_options(kelvra_windows_tests PRIVATE ${KELVRA_WARNINGS})
kelvra_uses_state_slots(kelvra_windows_tests)
