set(VT_TEST_DEPS vt_platform_listview)
# The text pages of the searchable-PDF tests (tests/output/multipage).
target_sources(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/output/multipage/textpages_fixture.cpp
                              ${CMAKE_CURRENT_SOURCE_DIR}/output/multipage/textpages_fixture.h)
