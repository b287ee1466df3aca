# The manual the build carries, read by the test of its pages.
target_compile_definitions(${exe} PRIVATE VT_MANUAL_DIR="${CMAKE_SOURCE_DIR}/docs/manual")
