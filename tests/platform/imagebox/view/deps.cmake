set(VT_TEST_DEPS PkgConfig::IL)
