# The build machine's trust bundle becomes the program's own root-certificate set: a generated
# source in the core library, so nothing is read from the system at run time.

set(WARDERLYN_ROOT_CERTIFICATES /etc/ssl/certs/ca-certificates.crt CACHE FILEPATH
  "PEM bundle embedded as the root-certificate set")
if(NOT EXISTS ${WARDERLYN_ROOT_CERTIFICATES})
  message(FATAL_ERROR "Root-certificate bundle not found: ${WARDERLYN_ROOT_CERTIFICATES}")
endif()

set(ROOT_CERTIFICATES_SOURCE ${CMAKE_BINARY_DIR}/generated/root_certificates.cpp)
add_custom_command(
  OUTPUT ${ROOT_CERTIFICATES_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${WARDERLYN_ROOT_CERTIFICATES} -DOUTPUT=${ROOT_CERTIFICATES_SOURCE}
    -P ${CMAKE_SOURCE_DIR}/cmake/embed-root-certificates.cmake
  DEPENDS ${WARDERLYN_ROOT_CERTIFICATES} ${CMAKE_SOURCE_DIR}/cmake/embed-root-certificates.cmake
  COMMENT "Embedding the root-certificate set"
  VERBATIM)
target_sources(warderlyn_core PRIVATE ${ROOT_CERTIFICATES_SOURCE})
