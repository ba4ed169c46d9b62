# The platform this build is for, chosen once for the whole host: every
# folder that has platform-specific code reads KELVRA_PLATFORM (the name of
# its folder under runtime/platform/) and the choices below.
if(WIN32)
  set(KELVRA_PLATFORM windows)
  # SHA-256 through the system's CNG.
  set(KELVRA_SHA256_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../crypto/sha256_cng.cpp)
  set(KELVRA_SHA256_LIBRARY bcrypt)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(KELVRA_PLATFORM linux)
  find_package(OpenSSL REQUIRED)
  set(KELVRA_SHA256_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../crypto/sha256_openssl.cpp)
  set(KELVRA_SHA256_LIBRARY OpenSSL::Crypto)
else()
  message(FATAL_ERROR "No platform layer for ${CMAKE_SYSTEM_NAME} (runtime/platform/ has linux/ and windows/)")
endif()
