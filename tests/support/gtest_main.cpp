// Main of every GoogleTest program: an isolated environment and a QApplication, so logic that uses
// QImage, QPainter, fonts or widgets runs offscreen.
#include "tests/support/TestEnv.h"
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testenv::isolate();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
