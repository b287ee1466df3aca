set(VT_TEST_DEPS vt_output vt_tasks vt_foundation vt_platform)
# The main-window case of the task replay drives frmMain's multipage command.
if(qtest)
  list(APPEND VT_TEST_DEPS vt_mainwindow)
endif()
