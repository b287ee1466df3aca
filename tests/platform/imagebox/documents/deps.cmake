set(VT_TEST_DEPS TIFF::TIFF vt_platform_imagebox_control ZLIB::ZLIB)
# The words and fonts pdftotext and pdffonts read back (tests/output/multipage).
target_sources(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/output/multipage/textpages_fixture.cpp
                              ${CMAKE_CURRENT_SOURCE_DIR}/output/multipage/textpages_fixture.h)
