# tilary_sources(<var> [EXCLUDE <subfolder>...])
# Every .cpp and .h below the calling folder, recursively, except the named subfolders (which are
# libraries of their own). A new folder inside a library is compiled without touching CMake.
function(tilary_sources var)
  cmake_parse_arguments(S "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub IN LISTS S_EXCLUDE)
    list(FILTER found EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()
