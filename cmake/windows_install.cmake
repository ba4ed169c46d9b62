# The Windows folder a player unpacks and runs: `cmake --install BUILD
# --prefix STAGE` lays out
#   STAGE/tobrel_raroz.exe, kelvra_replay.exe, kelvra_state.exe
#   STAGE/SDL3.dll, SDL3_image.dll       (the C and C++ runtimes are linked in)
#   STAGE/app/assets/...                 (images and fonts)
# The game takes "<executable folder>app" as its asset root, so it finds its
# assets from any working directory.
install(TARGETS tobrel_raroz kelvra_replay kelvra_state RUNTIME DESTINATION .)
install(FILES $<TARGET_RUNTIME_DLLS:tobrel_raroz> DESTINATION .)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION app/assets)
