# The artwork: every image of the resource set decoded through the real
# decoders and checked against its grid, the rig and the scene's regions.
add_executable(kelvra_asset_tests assets/art_assets_test.cpp)
target_link_libraries(kelvra_asset_tests PRIVATE kelvra_gfx GTest::gtest_main)
target_compile_options(kelvra_asset_tests PRIVATE ${KELVRA_WARNINGS})
target_compile_definitions(kelvra_asset_tests PRIVATE KELVRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
gtest_discover_tests(kelvra_asset_tests DISCOVERY_TIMEOUT 60)

# The review tool renders the artwork through the game's drawing path.
add_executable(kelvra_art_review_tests tools/art_review_test.cpp)
target_link_libraries(kelvra_art_review_tests PRIVATE kelvra_gfx GTest::gtest_main)
target_compile_options(kelvra_art_review_tests PRIVATE ${KELVRA_WARNINGS})
target_compile_definitions(kelvra_art_review_tests PRIVATE KELVRA_ART_REVIEW="$<TARGET_FILE:kelvra_art_review>")
add_dependencies(kelvra_art_review_tests kelvra_art_review)
gtest_discover_tests(kelvra_art_review_tests DISCOVERY_TIMEOUT 60)

# The sounds are made from source: the generator writes the committed bytes
# again, and sox reads every file as the game expects it.
add_test(NAME sound_assets_from_source
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/assets/sound_assets.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(sound_assets_from_source PROPERTIES LABELS slow TIMEOUT 300)

# The sounds as the mixer takes them, read with Python's own WAV reader: 48 kHz
# mono 16-bit, loops of their exact lengths that join without a click.
add_test(NAME sound_assets_format
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/assets/sound_format_check.py ${CMAKE_SOURCE_DIR}/assets/sounds)
