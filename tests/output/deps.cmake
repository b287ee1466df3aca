set(VT_TEST_DEPS TIFF::TIFF vt_platform vt_foundation vt_metadata)
