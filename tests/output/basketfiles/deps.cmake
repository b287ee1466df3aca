set(VT_TEST_DEPS vt_platform_imagebox_control)
# The fixture header of the basket tests.
