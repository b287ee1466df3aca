set(VT_TEST_DEPS vt_platform_imagebox_box vt_mainwindow_shell)
# The fixture header of the basket tests.
