#pragma once
// A private SANE configuration for tests: only the "test" backend, with its stock options and a geometry
// that holds an A4 sheet, so nothing depends on the machine's own SANE set-up. Call before the first use
// of SANE in the process (SANE reads its configuration once).
#include "tests/support/PeerTools.h"
#include "tests/support/TestEnv.h"
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <utility>
#include <vector>

namespace sanetest {
inline QString configDir()
{
    static const QString dir = [] {
        const QString d = testenv::freshDir(QStringLiteral("sane-config"));
        QFile dll(d + QStringLiteral("/dll.conf"));
        if (dll.open(QIODevice::WriteOnly))
            dll.write("test\n");
        QFile conf(d + QStringLiteral("/test.conf"));
        if (conf.open(QIODevice::WriteOnly))
            conf.write("number_of_devices 2\n"
                       "mode Gray\n"
                       "depth 8\n"
                       "resolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\nresolution 50.0\n"
                       "test-picture \"Solid black\"\n"
                       "geometry_min 0.0\ngeometry_max 300.0\ngeometry_quant 1.0\n"
                       "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n");
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(d));
        return d;
    }();
    return dir;
}

// Options that bring the "test" device back to a known state, since it keeps what the last opening set
// (three-pass is reset while the mode is Color, where the device offers it). A test appends its own after them.
inline std::vector<std::pair<QString, QString>> resetOptions(const QString& picture, const QString& resolution)
{
    return {{QStringLiteral("mode"), QStringLiteral("Color")},
            {QStringLiteral("three-pass"), QStringLiteral("no")},
            {QStringLiteral("mode"), QStringLiteral("Gray")},
            {QStringLiteral("depth"), QStringLiteral("8")},
            {QStringLiteral("hand-scanner"), QStringLiteral("no")},
            {QStringLiteral("test-picture"), picture},
            {QStringLiteral("enable-test-options"), QStringLiteral("yes")},
            {QStringLiteral("ppl-loss"), QStringLiteral("0")},
            {QStringLiteral("read-return-value"), QStringLiteral("Default")},
            {QStringLiteral("resolution"), resolution}};
}

// scanimage run with args (its reference reading of the device). scanimage itself now and then hangs at
// the test backend's start (its reader thread and the loader's lock), so a run that does not end within
// 20 s is killed, and a run that fails is tried again: three runs at most.
inline peer::Result scanimage(const QStringList& args)
{
    peer::Result r = peer::run(QStringLiteral("scanimage"), args, 20000);
    for (int attempt = 1; attempt < 3 && r.exitCode != 0; ++attempt)
        r = peer::run(QStringLiteral("scanimage"), args, 20000);
    return r;
}
}
