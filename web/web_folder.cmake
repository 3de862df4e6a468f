# The web folder beside engine-sim, which serves it: the page's program (built
# from web/ by the emscripten build), the page, its script and manifest, and
# the icons the asset generator draws there. The cross builds copy the native
# build's folder, which is the same for every host. Included by the top-level
# CMakeLists.txt of the native and cross builds.
if(CMAKE_CROSSCOMPILING)
  add_custom_target(panel-web ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PANEL_HOST_BIN_DIR}/web ${PANEL_WEB_DIR}
    COMMENT "Copying the web page from the native build"
    VERBATIM)
else()
  # Debian's emscripten finds Debian's JavaScript modules only there, whichever
  # node runs it.
  set(PANEL_NODE_PATH /usr/share/nodejs CACHE PATH "Folder of the JavaScript modules emscripten needs")
  set(web_wasm_dir ${CMAKE_BINARY_DIR}/wasm)
  set(web_with_node_path ${CMAKE_COMMAND} -E env NODE_PATH=${PANEL_NODE_PATH})
  include(ExternalProject)
  ExternalProject_Add(panel-wasm
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${web_wasm_dir}
    CONFIGURE_COMMAND ${web_with_node_path} ${PANEL_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G Ninja
                      -DCMAKE_BUILD_TYPE=Release -DPANEL_WARNINGS_AS_ERRORS=${PANEL_WARNINGS_AS_ERRORS}
                      -DPANEL_HOST_BUILD_DIR=${CMAKE_BINARY_DIR}
    BUILD_COMMAND ${web_with_node_path} ${CMAKE_COMMAND} --build <BINARY_DIR>
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    DEPENDS panel-assets)

  set(web_page_files index.html page.js manifest.webmanifest)
  list(TRANSFORM web_page_files PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
  add_custom_target(panel-web ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PANEL_WEB_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_page_files} ${web_wasm_dir}/web/panel.js
            ${web_wasm_dir}/web/panel.wasm ${web_wasm_dir}/web/panel.data ${PANEL_WEB_DIR}
    DEPENDS panel-wasm
    COMMENT "Gathering the web page in ${PANEL_WEB_DIR}"
    VERBATIM)
endif()
