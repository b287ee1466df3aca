set(VT_TEST_DEPS vt_platform_imagebox_view vt_foundation_imaging PkgConfig::IL TIFF::TIFF)
target_sources(${exe} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../imagebox/view/imagefiles_fixture.cpp)
