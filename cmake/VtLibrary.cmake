# Every folder of the layout (foundation, platform, controls, tasks, metadata, output, sources, mainwindow)
# is an INTERFACE library vt_<folder> made of the libraries of its subfolders. A subfolder with code has a
# CMakeLists.txt with one line:
#
#   vt_sublibrary(DEPS <what it needs>)
#
# which builds a static library named after its path (foundation/settings -> vt_foundation_settings) from
# the sources found in that subfolder and adds it to vt_<folder>. A sublibrary links libraries of lower
# folders by their vt_<folder> name and sibling sublibraries by their own names; never vt_<own folder>.
# Order of the folders from the bottom: core, platform, foundation, controls, tasks, metadata, output,
# sources, mainwindow.
set(VT_FOLDERS platform foundation controls tasks metadata output sources mainwindow)

function(vt_sublibrary)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" name "vt_${rel}")
  string(REGEX MATCH "^[^/]+" top "${rel}")
  file(GLOB srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  if(NOT srcs)
    set(srcs "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC vt_core ${A_DEPS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  if(TARGET vt_${top})
    target_link_libraries(vt_${top} INTERFACE ${name})
  endif()
endfunction()

# The single library of a folder that is not split (foundation/core).
function(vt_library name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${A_DIR}/*.cpp" "${A_DIR}/*.h")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${A_DIR}")
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# Adds every subfolder of the layout's folders that has a CMakeLists.txt.
function(vt_add_all_sublibraries)
  foreach(top IN LISTS VT_FOLDERS)
    add_library(vt_${top} INTERFACE)
  endforeach()
  foreach(top IN LISTS VT_FOLDERS)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${top}/*/CMakeLists.txt")
    list(FILTER lists EXCLUDE REGEX "/foundation/core/CMakeLists.txt$")
    list(SORT lists)
    foreach(l IN LISTS lists)
      get_filename_component(d "${l}" DIRECTORY)
      add_subdirectory("${d}")
    endforeach()
  endforeach()
endfunction()
