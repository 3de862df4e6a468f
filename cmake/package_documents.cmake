# The licence, the notices of what the programs carry from others, the
# changelog and the manual pages, for every package; the .deb's description
# and its lintian overrides.
set(documents ${PROJECT_SOURCE_DIR}/packaging)
set(CPACK_PACKAGE_DESCRIPTION
    "The engine instruments of a twin turboprop in one small window, for desktop
flight simulation and home cockpits: per engine a torque, a propeller-speed,
an ITT and an NH/NL dial, each with its digital readout. The values come every
frame from the flight simulator on the same PC, or from a data server on the
simulator PC over the network. The window is placed and sized with a few keys
and remembers where it was left.

engine-sim, which comes with it, stands in for the simulator so that the panel
can be tried without one, and is the data server on the simulator PC.
engine-panel-find tells a kiosk which announced engine-sim's page to show.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
  # The licence with the notices of the runtime linked into the programs.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  file(READ ${documents}/notices-windows.txt notices)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/LICENSE.txt CONTENT "${licence}${notices}" @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
else()
  set(doc share/doc/engine-panel)
  install(FILES ${documents}/copyright DESTINATION ${doc})
  install(FILES ${documents}/lintian-overrides DESTINATION share/lintian/overrides RENAME engine-panel)
  # Compressed as Debian keeps them, without a time stamp so that every build
  # gives the same bytes.
  set(compressed ${CMAKE_BINARY_DIR}/package-documents)
  foreach(entry "changelog=${doc}/changelog.gz" "engine-panel.1=share/man/man1/engine-panel.1.gz"
          "engine-sim.1=share/man/man1/engine-sim.1.gz"
          "engine-panel-find.1=share/man/man1/engine-panel-find.1.gz")
    string(REPLACE "=" ";" parts ${entry})
    list(GET parts 0 source)
    list(GET parts 1 target)
    get_filename_component(name ${target} NAME)
    get_filename_component(destination ${target} DIRECTORY)
    add_custom_command(OUTPUT ${compressed}/${name}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}
                       COMMAND gzip -9n -c ${documents}/${source} > ${compressed}/${name}
                       DEPENDS ${documents}/${source} VERBATIM)
    list(APPEND compressed_files ${compressed}/${name})
    install(FILES ${compressed}/${name} DESTINATION ${destination})
  endforeach()
  add_custom_target(package-documents ALL DEPENDS ${compressed_files})
endif()
