set(VT_TEST_DEPS vt_output vt_tasks vt_foundation vt_platform)
