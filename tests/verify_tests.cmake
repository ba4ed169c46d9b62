# The headless verifier: its font answers against the windowed host's, and
# the tool against the game's own replay mode on recorded sessions.
add_executable(kelvra_verify_tests runtime/verify/verify_fonts_test.cpp)
target_link_libraries(kelvra_verify_tests PRIVATE kelvra_verify_core kelvra_gfx GTest::gtest_main)
target_compile_options(kelvra_verify_tests PRIVATE ${KELVRA_WARNINGS})
target_compile_definitions(kelvra_verify_tests PRIVATE KELVRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
gtest_discover_tests(kelvra_verify_tests DISCOVERY_TIMEOUT 60)

add_test(NAME verify_tool_against_replay_mode
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tools/verify_tool.sh $<TARGET_FILE:kelvra_replay>
          $<TARGET_FILE:kelvra_verify> ${CMAKE_SOURCE_DIR} $<TARGET_FILE:kelvra_plain_ticks>)
set_tests_properties(verify_tool_against_replay_mode PROPERTIES TIMEOUT 300)
