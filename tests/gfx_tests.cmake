# The graphics layer behind the host spine: the real runtime and guest on
# the offscreen video driver with the software renderer. Each test runs in a
# process of its own (the asset root is fixed once per process).
add_executable(kelvra_gfx_wiring_tests runtime/gfx/gfx_wiring_test.cpp)
target_link_libraries(kelvra_gfx_wiring_tests PRIVATE kelvra_guest kelvra_host_runtime GTest::gtest_main)
target_compile_options(kelvra_gfx_wiring_tests PRIVATE ${KELVRA_WARNINGS})
target_compile_definitions(kelvra_gfx_wiring_tests PRIVATE KELVRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
kelvra_uses_state_slots(kelvra_gfx_wiring_tests)
gtest_discover_tests(kelvra_gfx_wiring_tests DISCOVERY_TIMEOUT 60)
