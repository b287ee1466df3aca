set(VT_TEST_DEPS vt_foundation vt_sources)
