set(VT_TEST_DEPS TIFF::TIFF vt_platform_imagebox_control ZLIB::ZLIB)
