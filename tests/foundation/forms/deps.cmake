set(VT_TEST_DEPS vt_foundation_forms)
