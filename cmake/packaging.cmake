# What the packages hold and how CPack names them. Windows: one folder with
# both programs, the pictures, the icon, a default ZANTO.INI and README.txt,
# the shipped aircraft profiles in aircraft,
# and the web page's folder web, as a zip. Linux: the programs and pictures
# under lib/engine-panel, the engine-panel launcher, engine-sim and
# engine-panel-find in bin, a desktop entry and the icon, the web page in
# share/engine-panel/web, as a .deb and a tar.gz.
# What lies beside the programs is listed once, for their build folder too
# (cmake/bin_folder.cmake).
set(packaging ${PANEL_PACKAGING_DIR})
set(CPACK_PACKAGE_NAME engine-panel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "engine-panel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Engine instrument panel of a twin turboprop for desktop flight simulation")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  install(TARGETS engine-panel engine-sim RUNTIME DESTINATION .)
  install(DIRECTORY ${PANEL_ASSET_DIR}/ DESTINATION .)
  install(FILES ${packaging}/ZANTO.INI ${packaging}/README.txt DESTINATION .)
  install(DIRECTORY ${packaging}/aircraft DESTINATION .)
  install(FILES ${PANEL_COMMAND_FILES} ${PANEL_FLIGHTGEAR_PROTOCOL} DESTINATION .)
  if(PANEL_WEB_PAGE)
    install(DIRECTORY ${PANEL_WEB_DIR}/ DESTINATION web)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME engine-panel-${PROJECT_VERSION}-windows-x64)
else()
  install(TARGETS engine-panel engine-sim RUNTIME DESTINATION lib/engine-panel)
  install(DIRECTORY ${PANEL_ASSET_DIR}/ DESTINATION lib/engine-panel)
  install(FILES ${packaging}/ZANTO.INI DESTINATION lib/engine-panel)
  install(DIRECTORY ${packaging}/aircraft DESTINATION lib/engine-panel)
  install(FILES ${PANEL_FLIGHTGEAR_PROTOCOL} DESTINATION lib/engine-panel)
  install(PROGRAMS ${packaging}/engine-panel.sh DESTINATION bin RENAME engine-panel)
  install(PROGRAMS ${packaging}/engine-sim.sh DESTINATION bin RENAME engine-sim)
  # The card image's kiosk runs it from the path; it needs no file beside it.
  install(TARGETS engine-panel-find RUNTIME DESTINATION bin)
  install(FILES ${packaging}/engine-panel.desktop DESTINATION share/applications)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION share/icons)
  if(PANEL_WEB_PAGE)
    install(DIRECTORY ${PANEL_WEB_DIR}/ DESTINATION share/engine-panel/web)
  endif()
  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_PACKAGE_FILE_NAME engine-panel-${PROJECT_VERSION}-linux-${PANEL_TAR_ARCH})
  set(CPACK_DEBIAN_FILE_NAME engine-panel_${PROJECT_VERSION}_${PANEL_DEB_ARCH}.deb)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${PANEL_DEB_ARCH})
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "engine-panel developers <engine-panel@localhost>")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libsdl2-image-2.0-0, libgl1, libglu1-mesa, libc6, libstdc++6")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/package_documents.cmake)
include(CPack)
