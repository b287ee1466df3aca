set(VT_TEST_DEPS vt_platform_imagebox_acquire)
# The text pages of the searchable-PDF tests (tests/output/multipage).
target_sources(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/output/multipage/textpages_fixture.cpp
                              ${CMAKE_CURRENT_SOURCE_DIR}/output/multipage/textpages_fixture.h)
# libtiff's view of the written pages (tests/platform/imagebox/documents).
target_sources(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/imagebox/documents/documents_fixture.cpp
                              ${CMAKE_CURRENT_SOURCE_DIR}/platform/imagebox/documents/documents_fixture.h)
