# cmake -DBUILD_DIR=DIR -DTARGET=NAME -DHEADER=PATH -DEXPECTED=refused|compiles -DTREE=DIR
#       -P check_build_include.cmake
# Builds TARGET, a file that includes HEADER alone, and fails unless the
# build went as EXPECTED: refused, the compiler finding no such header; or
# compiled. The header must be in the tree (platform headers in
# the layer's include folders), so that a renamed one cannot make a refusal.
# GLOB, not GLOB_RECURSE: the paths are exact, and a recursive walk would go
# through every build tree and fresh root beside the sources.
file(GLOB in_tree LIST_DIRECTORIES false "${TREE}/${HEADER}" "${TREE}/platform/*/include/${HEADER}")
if(NOT in_tree)
  message(FATAL_ERROR "${HEADER}: expected a header of the tree, actual: none there")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 100)
if(EXPECTED STREQUAL "refused")
  string(FIND "${output}" "${HEADER}" named)
  if(result EQUAL 0 OR named EQUAL -1 OR NOT output MATCHES "No such file or directory|file not found")
    message(FATAL_ERROR "expected: the build refuses ${HEADER}, actual: exit code ${result}\n${output}")
  endif()
elseif(NOT result EQUAL 0)
  message(FATAL_ERROR "expected: ${HEADER} compiles, actual: exit code ${result}\n${output}")
endif()
message(STATUS "${HEADER}: ${EXPECTED}, as expected")
