set(VT_TEST_DEPS vt_metadata_dialogs)
