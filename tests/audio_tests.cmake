# The host's sound: the mixer driven directly over the game's own sounds,
# and the real device code through SDL's disk driver (real time, a few
# seconds), one test at a time so that the disk driver's pace is the
# machine's.
add_executable(kelvra_audio_tests
  runtime/audio/audio_device_test.cpp
  runtime/audio/audio_mix_test.cpp)
target_link_libraries(kelvra_audio_tests PRIVATE kelvra_guest kelvra_host_runtime GTest::gtest_main)
target_compile_options(kelvra_audio_tests PRIVATE ${KELVRA_WARNINGS})
target_compile_definitions(kelvra_audio_tests PRIVATE KELVRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
kelvra_uses_state_slots(kelvra_audio_tests)
gtest_discover_tests(kelvra_audio_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_VIDEO_DRIVER=dummy")
