# The layers of the program, from the bottom. A folder uses only folders before it in this list: its
# includes name headers of lower folders only and its libraries link libraries of lower folders only.
# Inside a folder the DEPS of its sublibraries give the order: a sublibrary includes headers of the
# siblings its DEPS reach only, and no DEPS run in a circle. The CTest test "layering"
# (cmake/CheckLayers.cmake) fails on any upward include or link, inside a folder or between folders, and
# on a test folder that mirrors no source folder.
#
# The template programs sit below sources/: they link only core/ and Qt, and the builders in sources/
# write the payload format that templates/payload defines and embed the built programs.
set(VT_LAYERS core platform foundation controls tasks metadata output templates sources mainwindow app)
# The layers made of sublibraries (every one but core, templates and app).
set(VT_FOLDERS platform foundation controls tasks metadata output sources mainwindow)
# Sublibraries above every sibling of their folder: no sibling includes or links them. The shell composes
# the window from its concerns; a concern that reached back into it would be joined to all the others.
set(VT_FOLDER_TOPS mainwindow/shell)

# Every include names its folder from the project root (#include "core/VbError.h"): vt_core carries the
# one include root and every library links vt_core.
#
# Warnings: one set for all of our code. Configure with -DVT_WERROR=ON (CI does) to make them errors.
option(VT_WERROR "Treat warnings in our code as errors" OFF)
add_library(vt_warnings INTERFACE)
target_compile_options(vt_warnings INTERFACE -Wall -Wextra -Wshadow $<$<BOOL:${VT_WERROR}>:-Werror>)

# Every folder of the layout in VT_FOLDERS is an INTERFACE library vt_<folder> made of the libraries of
# its subfolders. A subfolder with code has a CMakeLists.txt with one line:
#
#   vt_sublibrary(DEPS <what it needs>)
#
# which builds a static library named after its path (foundation/settings -> vt_foundation_settings) from
# the sources found in that subfolder and adds it to vt_<folder>. A sublibrary links libraries of lower
# folders by their vt_<folder> name and sibling sublibraries by their own names; never vt_<own folder>.
function(vt_sublibrary)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" name "vt_${rel}")
  string(REGEX MATCH "^[^/]+" top "${rel}")
  file(GLOB srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  if(NOT srcs MATCHES "\\.cpp(;|$)")
    list(APPEND srcs "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")  # headers only, or nothing yet
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC vt_core ${A_DEPS})
  target_link_libraries(${name} PRIVATE vt_warnings)
  if(TARGET vt_${top})
    target_link_libraries(vt_${top} INTERFACE ${name})
  endif()
endfunction()

# A library of a folder that is not split into sublibraries (core, the template programs' libraries).
function(vt_library name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${A_DIR}/*.cpp" "${A_DIR}/*.h")
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  target_link_libraries(${name} PRIVATE vt_warnings)
endfunction()

# Adds every subfolder of the layout's folders that has a CMakeLists.txt.
function(vt_add_all_sublibraries)
  foreach(top IN LISTS VT_FOLDERS)
    add_library(vt_${top} INTERFACE)
  endforeach()
  foreach(top IN LISTS VT_FOLDERS)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${top}/*/CMakeLists.txt")
    list(SORT lists)
    foreach(l IN LISTS lists)
      get_filename_component(d "${l}" DIRECTORY)
      add_subdirectory("${d}")
    endforeach()
  endforeach()
endfunction()
