# The release packages (tools/package.sh), made once from this build into
# package_test/dist and then checked: the portable archive run as a player
# runs it, the Debian package's contents, and that making them again gives
# the same bytes (KELVRA_PACKAGE_FULL=1 makes that two builds from two
# fresh clones: by hand, it takes two optimised builds).
# The Windows zip is made too when the Windows build that windows_resources
# and windows_build_and_replay share has been made (windows_resources, which
# makes it, runs first).
set(KELVRA_PACKAGE_DIST ${CMAKE_BINARY_DIR}/package_test/dist)
set(KELVRA_PACKAGE_WINDOWS_BUILD ${CMAKE_BINARY_DIR}/windows/build)
add_test(NAME package_make
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/package.sh --no-build --build ${CMAKE_BINARY_DIR} --out ${KELVRA_PACKAGE_DIST}
          --windows-build ${KELVRA_PACKAGE_WINDOWS_BUILD})
set_tests_properties(package_make PROPERTIES LABELS "slow;release" FIXTURES_SETUP packages TIMEOUT 300
  DEPENDS windows_resources RESOURCE_LOCK kelvra_windows_build)
add_test(NAME package_portable_run
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package/portable_run_test.sh ${KELVRA_PACKAGE_DIST} ${CMAKE_SOURCE_DIR}
          $<TARGET_FILE:tobrel_raroz>)
set_tests_properties(package_portable_run PROPERTIES LABELS "slow;release;x11" FIXTURES_REQUIRED packages
  SKIP_RETURN_CODE 77 TIMEOUT 300)
add_test(NAME package_deb_contents
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package/deb_contents_test.sh ${KELVRA_PACKAGE_DIST} ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/package_test/lintian.txt)
set_tests_properties(package_deb_contents PROPERTIES LABELS "slow;release" FIXTURES_REQUIRED packages TIMEOUT 300)
add_test(NAME package_reproducible
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/package/reproducible_test.sh ${KELVRA_PACKAGE_DIST} ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR} ${KELVRA_PACKAGE_WINDOWS_BUILD})
set_tests_properties(package_reproducible PROPERTIES LABELS "slow;release" FIXTURES_REQUIRED packages TIMEOUT 3600
  RESOURCE_LOCK kelvra_windows_build)
# The Windows zip as a player unpacks it: README.txt, LICENSES.txt, the
# windows-x86_64 provenance table and what the programs import (skipped
# when no Windows build was packaged).
add_test(NAME package_windows_zip
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/package/windows_zip_test.py ${KELVRA_PACKAGE_DIST}
          ${CMAKE_SOURCE_DIR})
set_tests_properties(package_windows_zip PROPERTIES LABELS "slow;release;windows" FIXTURES_REQUIRED packages
  SKIP_RETURN_CODE 77 TIMEOUT 300)
