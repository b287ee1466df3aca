set(VT_TEST_DEPS Qt6::Svg)
