# panel_headers(TARGET FOLDER...)
# TARGET offers the headers of each FOLDER of the tree (a path from the
# tree's root: "lan", "engine_sim/serve") to what links it, and to its own
# files; nothing else reaches them. Includes are written from the tree's root
# ("engine_sim/serve/web_server.h"), so each folder gets a root of its own in
# the build tree holding one link to the folder and nothing beside it: a file
# sees the headers of the libraries it links and fails to compile on any
# other, which makes a wrong-way include between layers a build error.
function(panel_headers target)
  foreach(folder IN LISTS ARGN)
    string(REPLACE "/" "_" name "${folder}")
    set(root ${CMAKE_BINARY_DIR}/header-roots/${name})
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
  endforeach()
endfunction()
