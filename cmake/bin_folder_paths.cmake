# The one folder of the build tree with the programs and what they serve,
# laid out as the Windows zip is (cmake/bin_folder.cmake fills it). It is kept
# in the cache so that scripts and the cross builds find it there: a cross
# build takes the native build's (PANEL_HOST_BUILD_DIR) as PANEL_HOST_BIN_DIR.
set(PANEL_BIN_DIR ${CMAKE_BINARY_DIR}/bin CACHE INTERNAL "The programs and what they serve")
# The web page's folder, beside engine-sim, which serves it.
set(PANEL_WEB_DIR ${PANEL_BIN_DIR}/web)
if(CMAKE_CROSSCOMPILING AND PANEL_HOST_BUILD_DIR)
  load_cache(${PANEL_HOST_BUILD_DIR} READ_WITH_PREFIX host_ PANEL_BIN_DIR)
  if(NOT host_PANEL_BIN_DIR)
    message(FATAL_ERROR "${PANEL_HOST_BUILD_DIR} names no programs' folder: build the native build first")
  endif()
  set(PANEL_HOST_BIN_DIR ${host_PANEL_BIN_DIR})
else()
  set(PANEL_HOST_BIN_DIR ${PANEL_BIN_DIR})
endif()
