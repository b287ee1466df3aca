# The layering test's own test: run as
#   cmake -DSOURCE_DIR=<root> -DWORK_DIR=<scratch> -DLAYERS=... -DTOPS=... -P CheckLayersPlants.cmake
# In a scratch copy of the tree's code and CMake files, the copy as it is passes CheckLayers.cmake, and
# each planted fault alone makes it fail with its own message.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR OR NOT WORK_DIR OR NOT LAYERS)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=... -DWORK_DIR=... -DLAYERS=... [-DTOPS=...] -P CheckLayersPlants.cmake")
endif()
set(tree "${WORK_DIR}/tree")
string(REPLACE "," ";" layer_list "${LAYERS}")

function(fresh_copy)
  file(REMOVE_RECURSE "${tree}")
  foreach(d IN LISTS layer_list ITEMS tests)
    file(COPY "${SOURCE_DIR}/${d}" DESTINATION "${tree}" FILES_MATCHING
         PATTERN "*.h" PATTERN "*.cpp" PATTERN "CMakeLists.txt" PATTERN "*.cmake")
  endforeach()
endfunction()

# Runs the check on the copy: rc and the text it printed.
function(run_check out_rc out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DLAYERS=${LAYERS} -DTOPS=${TOPS}
                          -P ${SOURCE_DIR}/cmake/CheckLayers.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${o}${e}" PARENT_SCOPE)
endfunction()

set(failures "")

# One plant: edit the fresh copy (a line appended to a file, made when missing; a DEPS entry added; a new
# file), then expect a failure whose text holds every needle.
function(expect_fault name)
  cmake_parse_arguments(A "" "APPEND_TO;TEXT;DEPS_OF;ADD_DEP;NEW_FILE" "NEEDLES" ${ARGN})
  fresh_copy()
  if(A_APPEND_TO)
    file(APPEND "${tree}/${A_APPEND_TO}" "${A_TEXT}\n")
  endif()
  if(A_DEPS_OF)
    set(l "${tree}/${A_DEPS_OF}/CMakeLists.txt")
    file(READ "${l}" text)
    string(REPLACE "vt_sublibrary(DEPS" "vt_sublibrary(DEPS ${A_ADD_DEP}" text "${text}")
    file(WRITE "${l}" "${text}")
  endif()
  if(A_NEW_FILE)
    file(WRITE "${tree}/${A_NEW_FILE}" "// planted\n")
  endif()
  run_check(rc text)
  set(missing "")
  foreach(n IN LISTS A_NEEDLES)
    string(FIND "${text}" "${n}" at)
    if(at EQUAL -1)
      list(APPEND missing "${n}")
    endif()
  endforeach()
  if(rc EQUAL 0)
    string(APPEND failures "${name}: the check passed\n")
  elseif(missing)
    string(APPEND failures "${name}: the message lacks \"${missing}\"; it was:\n${text}\n")
  else()
    message(STATUS "plant ${name}: fails as it should:\n${text}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

fresh_copy()
run_check(rc text)
if(NOT rc EQUAL 0)
  string(APPEND failures "the copy without plants fails:\n${text}\n")
endif()

expect_fault("a concern includes the shell"
  APPEND_TO mainwindow/basket/Planted.cpp TEXT "#include \"mainwindow/shell/frmMain.h\""
  NEEDLES "mainwindow/basket/Planted.cpp: includes mainwindow/shell/frmMain.h; mainwindow/shell sits above every other sublibrary of mainwindow/")
expect_fault("a concern links the shell"
  DEPS_OF mainwindow/basket ADD_DEP vt_mainwindow_shell
  NEEDLES "mainwindow/basket/CMakeLists.txt: links vt_mainwindow_shell; mainwindow/shell sits above"
          "cycle in the DEPS of mainwindow/: mainwindow/basket -> mainwindow/shell -> mainwindow/basket")
expect_fault("pagerun includes multipage"
  APPEND_TO output/pagerun/Planted.cpp TEXT "#include \"output/multipage/modMultiPage.h\""
  NEEDLES "output/pagerun/Planted.cpp: includes output/multipage/modMultiPage.h, a header of the sibling output/multipage, which the DEPS of output/pagerun do not reach")
expect_fault("pagerun links multipage"
  DEPS_OF output/pagerun ADD_DEP vt_output_multipage
  NEEDLES "cycle in the DEPS of output/: output/multipage -> output/pagerun -> output/multipage")
expect_fault("a test folder without its source folder"
  NEW_FILE tests/output/taskreplay/taskreplay_test.cpp
  NEEDLES "tests/output/taskreplay/: no source folder output/taskreplay/")

file(REMOVE_RECURSE "${tree}")
if(failures)
  message(FATAL_ERROR "The layering check misses planted faults:\n${failures}")
endif()
message(STATUS "layering plants: each planted fault fails the check with its message")
