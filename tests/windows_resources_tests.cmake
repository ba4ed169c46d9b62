# The Windows programs' resources, checked from Linux.
#
# The committed icon (tools/windows/tobrel_raroz.ico) still holds what its SVG
# draws: every size drawn again by kelvra_art_bake and compared pixel by
# pixel. The second test shows the comparison sees other art.
add_test(NAME windows_icon_matches_svg
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tools/icon_matches_svg.py $<TARGET_FILE:kelvra_art_bake>
          ${CMAKE_SOURCE_DIR}/tools/art/svg/icon.svg ${CMAKE_SOURCE_DIR}/tools/windows/tobrel_raroz.ico)
add_test(NAME windows_icon_check_sees_other_art
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tools/icon_matches_svg.py $<TARGET_FILE:kelvra_art_bake>
          ${CMAKE_SOURCE_DIR}/tools/art/svg/bedding.svg ${CMAKE_SOURCE_DIR}/tools/windows/tobrel_raroz.ico)
set_tests_properties(windows_icon_check_sees_other_art PROPERTIES
  PASS_REGULAR_EXPRESSION "16 px: [0-9]+ of 256 pixels differ[^\n]*\n(.*\n)*the icon differs from its SVG")

# The resource checker on executables written by the test: one that has
# everything passes, each fault is found.
add_test(NAME windows_resource_checker
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tools/pe_resources_check_test.py ${CMAKE_SOURCE_DIR})

# The real programs, cross-built in the folder windows_build_and_replay
# uses (the two take turns there), with their resources read back.
add_test(NAME windows_resources
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/windows_resources_test.sh ${CMAKE_BINARY_DIR}/windows)
set_tests_properties(windows_resources PROPERTIES LABELS "slow;windows" SKIP_RETURN_CODE 77 TIMEOUT 1800
  RESOURCE_LOCK kelvra_windows_build)
set_tests_properties(windows_build_and_replay PROPERTIES RESOURCE_LOCK kelvra_windows_build)
