set(VT_TEST_DEPS vt_platform_imagebox_view vt_foundation_imaging PkgConfig::IL TIFF::TIFF)
target_sources(${exe} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../imagebox/view/imagefiles_fixture.cpp)
# A small program that applies the decoder's filter and tries one forbidden thing at a time.
if(NOT TARGET vt_sandbox_filter_probe)
  find_library(SECCOMP_LIBRARY seccomp REQUIRED)
  add_executable(vt_sandbox_filter_probe ${CMAKE_CURRENT_LIST_DIR}/filter_probe.cpp
                                         ${CMAKE_SOURCE_DIR}/platform/sandbox/decoder/DecoderFilter.cpp)
  target_include_directories(vt_sandbox_filter_probe PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(vt_sandbox_filter_probe PRIVATE ${SECCOMP_LIBRARY} vt_warnings)
endif()
target_compile_definitions(${exe} PRIVATE VT_FILTER_PROBE="$<TARGET_FILE:vt_sandbox_filter_probe>")
add_dependencies(${exe} vt_sandbox_filter_probe)
