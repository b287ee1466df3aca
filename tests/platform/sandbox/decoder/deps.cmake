set(VT_TEST_DEPS vt-decoder-codecs)
