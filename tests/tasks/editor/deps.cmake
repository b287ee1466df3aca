set(VT_TEST_DEPS TIFF::TIFF vt_output vt_platform vt_foundation)
