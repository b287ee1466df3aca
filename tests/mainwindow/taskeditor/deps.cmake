set(VT_TEST_DEPS vt_mainwindow_shell vt_output)
