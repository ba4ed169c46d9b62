# The host spine: process entry, runtime driver, host context, event pump,
# window and display metrics, input, frame record, storage and asset paths,
# on SDL3.
find_package(SDL3 CONFIG REQUIRED)

add_library(kelvra_host_runtime STATIC
  ${CMAKE_CURRENT_LIST_DIR}/asset_paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_window_${KELVRA_PLATFORM}.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_math.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_metrics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_pump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pacing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/provenance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replay_import.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_driver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_recording.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_lock_${KELVRA_PLATFORM}.cpp
  ${CMAKE_CURRENT_LIST_DIR}/storage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/storage_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/storage_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/storage_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_fit.cpp)
target_include_directories(kelvra_host_runtime PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# The start line names the build's commit (generated/build_commit.h).
target_include_directories(kelvra_host_runtime PRIVATE ${KELVRA_GENERATED_DIR})
add_dependencies(kelvra_host_runtime kelvra_build_commit)
# Graphics (runtime/gfx) draws the frames on the renderer the window layer
# made; the window layer destroys the renderer and window after graphics has
# shut down.
target_link_libraries(kelvra_host_runtime PUBLIC kelvra_gfx kelvra_host_core SDL3::SDL3)
target_compile_options(kelvra_host_runtime PRIVATE ${KELVRA_WARNINGS})
include(${CMAKE_CURRENT_LIST_DIR}/audio/audio.cmake)

target_link_libraries(tobrel_raroz PRIVATE kelvra_host_runtime)

# The asset root is "<executable directory>app": the packaged assets go to
# app/assets beside the executable.
add_custom_command(TARGET tobrel_raroz POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:tobrel_raroz>/app/assets
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets $<TARGET_FILE_DIR:tobrel_raroz>/app/assets
  COMMENT "Copying the assets beside the executable")
