# Fills the programs' folder PANEL_BIN_DIR as the Windows zip is laid out:
# the programs, the pictures and the icon, a default ZANTO.INI, the aircraft
# profiles in aircraft, FlightGear's protocol file, the web page in web and,
# on Windows, the command files. So either build runs from there as a user's
# unpacked folder does, and engine-sim finds its page and protocol file.
set(PANEL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(PANEL_FLIGHTGEAR_PROTOCOL ${PROJECT_SOURCE_DIR}/engine_sim/sources/flightgear/Protocol/engine-panel.xml)
set(PANEL_COMMAND_FILES "${PANEL_PACKAGING_DIR}/commands/Serve panels and tablets.cmd"
                        "${PANEL_PACKAGING_DIR}/commands/Serve X-Plane to panels and tablets.cmd"
                        "${PANEL_PACKAGING_DIR}/commands/Serve FlightGear to panels and tablets.cmd")

foreach(program engine-panel engine-sim engine-panel-find)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PANEL_BIN_DIR})
  endif()
endforeach()

set(bin_files ${PANEL_FLIGHTGEAR_PROTOCOL})
if(WIN32)
  list(APPEND bin_files ${PANEL_COMMAND_FILES})
endif()
# The settings file only where there is none: a panel run from this folder
# keeps its place there across builds.
add_custom_command(OUTPUT ${PANEL_BIN_DIR}/ZANTO.INI
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PANEL_BIN_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${PANEL_PACKAGING_DIR}/ZANTO.INI ${PANEL_BIN_DIR}/ZANTO.INI
  VERBATIM)
add_custom_target(panel-bin ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PANEL_ASSET_DIR} ${PANEL_BIN_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PANEL_PACKAGING_DIR}/aircraft ${PANEL_BIN_DIR}/aircraft
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${bin_files} ${PANEL_BIN_DIR}
  DEPENDS ${PANEL_BIN_DIR}/ZANTO.INI
  COMMENT "Gathering the pictures, profiles and files the programs use in ${PANEL_BIN_DIR}"
  VERBATIM)
add_dependencies(panel-bin panel-assets)
