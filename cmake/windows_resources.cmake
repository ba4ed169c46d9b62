# Windows resources for the programs a player gets (and the other Windows
# tools): the game's icon (tools/windows/tobrel_raroz.ico, made by
# tools/windows/make_icon.py), a version resource carrying PROJECT_VERSION,
# and the application manifest (DPI awareness, Common Controls 6, no
# elevation, the Windows versions it is written for). Each program gets its
# own .rc and manifest from tools/windows/program.rc.in and
# program.manifest.in, compiled by windres into an object file that is linked
# into it; tools/windows/check_pe_resources.py reads them back from the .exe.
#
# windres runs as a custom command rather than as CMake's RC language, so
# that the C++ compile options of the targets never reach it.
find_program(KELVRA_WINDRES NAMES ${CMAKE_RC_COMPILER} x86_64-w64-mingw32-windres windres REQUIRED)

set(KELVRA_RC_PRODUCT "Tobrel Raroz")
set(KELVRA_RC_COPYRIGHT "Copyright 2026 The Tobrel Raroz developers")
set(KELVRA_RC_ICON ${CMAKE_SOURCE_DIR}/tools/windows/tobrel_raroz.ico)
# The four numbers Windows keeps: major, minor, patch, tweak (0 when absent).
set(kelvra_rc_numbers)
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND kelvra_rc_numbers 0)
  else()
    list(APPEND kelvra_rc_numbers ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN kelvra_rc_numbers "," KELVRA_RC_VERSION_COMMAS)
list(JOIN kelvra_rc_numbers "." KELVRA_RC_VERSION_DOTS)

# kelvra_windows_resources(TARGET "what the program is"): links the
# resources into TARGET when it exists.
function(kelvra_windows_resources target description)
  if(NOT TARGET ${target})
    return()
  endif()
  set(KELVRA_RC_PROGRAM ${target})
  set(KELVRA_RC_FILE ${target}.exe)
  set(KELVRA_RC_DESCRIPTION "${description}")
  set(folder ${CMAKE_BINARY_DIR}/generated/windows)
  set(KELVRA_RC_MANIFEST ${folder}/${target}.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/tools/windows/program.manifest.in ${KELVRA_RC_MANIFEST} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/tools/windows/program.rc.in ${folder}/${target}.rc @ONLY)
  set(object ${folder}/${target}_resources.o)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${KELVRA_WINDRES} --input-format=rc --output-format=coff --input=${folder}/${target}.rc
            --output=${object}
    DEPENDS ${folder}/${target}.rc ${KELVRA_RC_MANIFEST} ${KELVRA_RC_ICON}
    COMMENT "Compiling the Windows resources of ${target}"
    VERBATIM)
  add_custom_target(${target}_resources DEPENDS ${object})
  add_dependencies(${target} ${target}_resources)
  target_link_libraries(${target} PRIVATE ${object})
endfunction()

kelvra_windows_resources(tobrel_raroz "Tobrel Raroz")
kelvra_windows_resources(kelvra_replay "Tobrel Raroz replay verifier and package check")
kelvra_windows_resources(kelvra_state "Tobrel Raroz state layout and snapshot viewer")
kelvra_windows_resources(kelvra_verify "Tobrel Raroz headless replay verifier")
kelvra_windows_resources(kelvra_sim_digest "Tobrel Raroz simulation digest")
