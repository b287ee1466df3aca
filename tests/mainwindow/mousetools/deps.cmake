set(VT_TEST_DEPS vt_tasks_selection)
