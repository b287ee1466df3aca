# The image files are written by the same fixture as the imaging control's tests.
set(VT_TEST_DEPS vt_platform_imagebox_view PkgConfig::IL TIFF::TIFF)
target_sources(${exe} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../platform/imagebox/view/imagefiles_fixture.cpp)
