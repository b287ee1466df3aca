#pragma once
// Test environment: a private HOME, XDG config, state and runtime folders and temporary folder for each test
// program, so tests never touch the developer's settings or files.
#include <QByteArray>
#include <QColor>
#include <QString>

namespace testenv {
// Called once by each test main before QApplication exists.
void isolate();
// A fresh, empty folder for one test (removed when the program ends).
QString freshDir(const QString& name);
QString sourceDir();
// A picture a window test can recognise: filled with colour, a yellow ellipse in the middle, written in
// format ("JPEG" at quality 90, "PNG", ...).
void writeTestPicture(const QString& path, int w, int h, QColor colour, const char* format);
// A file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);
// The threads of this process as /proc/self/task lists them.
int threadsOfProcess();
// The folder the window tests leave their screenshots in, <build>/artifacts (made when missing).
QString artifactsDir();
}

// Main of a Qt Test program: the isolated environment, then the QApplication and the test object.
#define VT_QTEST_MAIN(TestObject)                                                                                      \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        testenv::isolate();                                                                                            \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
