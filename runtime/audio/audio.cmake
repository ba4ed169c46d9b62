# The host's sound: the audio device, the sounds, the mixer and the reading
# of the guest's cues, part of the host spine.
target_sources(kelvra_host_runtime PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/audio_bank.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_context.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_cues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_mixer.cpp)
target_include_directories(kelvra_host_runtime PUBLIC ${CMAKE_CURRENT_LIST_DIR})
