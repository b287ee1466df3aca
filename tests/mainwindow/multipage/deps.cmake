# The pages and independent readers of the multipage writer's tests (tests/output/multipage).
set(VT_TEST_DEPS TIFF::TIFF vt_platform vt_foundation)
target_sources(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/output/multipage/multipage_fixture.cpp
                              ${CMAKE_CURRENT_SOURCE_DIR}/output/multipage/multipage_fixture.h)
target_sources(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/output/multipage/textpages_fixture.cpp
                              ${CMAKE_CURRENT_SOURCE_DIR}/output/multipage/textpages_fixture.h)
