# The interface is built once per mode with Vite, then compressed into a table each program embeds.

find_program(NODE_EXECUTABLE node REQUIRED)
set(UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(UI_OUT ${CMAKE_BINARY_DIR}/interface)
file(GLOB_RECURSE UI_INPUTS CONFIGURE_DEPENDS
  ${UI_DIR}/src/* ${UI_DIR}/styles/* ${UI_DIR}/public/* ${UI_DIR}/assets/*)
list(APPEND UI_INPUTS ${UI_DIR}/index.html ${UI_DIR}/vite.config.ts ${UI_DIR}/package.json
  ${UI_DIR}/tsconfig.json ${UI_DIR}/scripts/build-modes.mjs)

add_custom_command(
  OUTPUT ${UI_OUT}/desktop/index.html ${UI_OUT}/installer/index.html
  COMMAND ${NODE_EXECUTABLE} ${UI_DIR}/scripts/build-modes.mjs --out ${UI_OUT}
  WORKING_DIRECTORY ${UI_DIR}
  DEPENDS ${UI_INPUTS}
  COMMENT "Building the interface (desktop and installer modes)"
  VERBATIM)
# Both programs need this one build; with the Makefile generator each program's target would
# otherwise run its own copy of the rule, and two builds at once overwrite each other's assets.
add_custom_target(warderlyn_interface DEPENDS ${UI_OUT}/desktop/index.html ${UI_OUT}/installer/index.html)

foreach(mode desktop installer)
  set(table ${CMAKE_BINARY_DIR}/generated/interface_${mode}.cpp)
  add_custom_command(
    OUTPUT ${table}
    COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/embed-interface.mjs ${UI_OUT}/${mode} ${table}
    DEPENDS ${UI_OUT}/${mode}/index.html ${CMAKE_SOURCE_DIR}/cmake/embed-interface.mjs
    COMMENT "Embedding the ${mode} interface"
    VERBATIM)
  set(WARDERLYN_INTERFACE_TABLE_${mode} ${table})
endforeach()

set(WARDERLYN_TRAY_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/tray_icon.cpp)
add_custom_command(
  OUTPUT ${WARDERLYN_TRAY_ICON_SOURCE}
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/embed-file.mjs
    ${CMAKE_SOURCE_DIR}/icons/iconTemplate.png ${WARDERLYN_TRAY_ICON_SOURCE}
    warderlyn::framework::tray_icon_png framework/tray_icon.h
  DEPENDS ${CMAKE_SOURCE_DIR}/icons/iconTemplate.png ${CMAKE_SOURCE_DIR}/cmake/embed-file.mjs
  VERBATIM)

# One program: the shared code, the GTK layer, the entry point and its mode's interface table.
function(warderlyn_add_program name mode)
  add_executable(${name} ${CMAKE_SOURCE_DIR}/src/app/main.cpp ${WARDERLYN_INTERFACE_TABLE_${mode}})
  string(TOUPPER ${mode} MODE_UPPER)
  target_compile_definitions(${name} PRIVATE WARDERLYN_PROGRAM_${MODE_UPPER}=1)
  if(WARDERLYN_DEVELOPMENT)
    target_compile_definitions(${name} PRIVATE WARDERLYN_DEVELOPMENT=1)
  endif()
  target_link_libraries(${name} PRIVATE warderlyn_gtk)
  add_dependencies(${name} warderlyn_interface)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
