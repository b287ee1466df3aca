set(VT_TEST_DEPS TIFF::TIFF vt_platform vt_foundation)
# The lossless-turn cases also run the single-page writer.
list(APPEND VT_TEST_DEPS vt_output_singlepage)
