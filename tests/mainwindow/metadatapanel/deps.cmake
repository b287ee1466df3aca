set(VT_TEST_DEPS TIFF::TIFF vt_mainwindow_shell)
target_sources(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/imagebox/metadata/metadata_fixture.cpp
                              ${CMAKE_CURRENT_SOURCE_DIR}/mainwindow/metadatapanel/metadatapanel_fixture.h)
