#pragma once
// A stand-in for the main window around the acquisition concern: the real preview box, basket list and
// thumbnails, and a host that records what the concern asked of the window. SANE runs with the private
// configuration of the "test" backend.
#include "foundation/files/FileHelpers.h"
#include "foundation/settings/Settings.h"
#include "mainwindow/acquisition/Acquisition.h"
#include "mainwindow/acquisition/frmTwain.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/listview/ListView.h"
#include "platform/sane/SaneDevice.h"
#include "tests/support/PeerTools.h"
#include "tests/support/SaneTestConfig.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

struct RecordingAcquisitionHost : AcquisitionHost {
    QStringList calls;
    QString shown;
    QVariant original;
    void relayout() override { calls << QStringLiteral("relayout"); }
    void clearMetadataLists() override { calls << QStringLiteral("clear"); }
    void readIptcInfo(const QString& path) override { calls << QStringLiteral("iptc ") + path; }
    void setShownFile(const QString& path) override { shown = path; }
    void storeOriginalImage(const QVariant& v) override { original = v; }
};

struct AcquisitionWindow {
    ImageList ilPages{QSize(55, 40)};
    QWidget window;
    ImageBox* ibMain;
    ListView* lvPages;
    RecordingAcquisitionHost host;
    std::unique_ptr<Acquisition> acq;

    AcquisitionWindow()
    {
        sanetest::configDir();
        TempPageFiles.clear();
        window.resize(700, 500);
        auto* v = new QVBoxLayout(&window);
        ibMain = new ImageBox(&window);
        lvPages = new ListView(&window);
        for (const char* c : {"File Name", "Resolution", "Size", "Type", "Path"})
            lvPages->AddColumn(QString::fromLatin1(c), 90);
        v->addWidget(ibMain, 2);
        v->addWidget(lvPages, 1);
        AcquisitionControls c;
        c.mainWindow = &window;
        c.ibMain = ibMain;
        c.lvPages = lvPages;
        c.ilPages = &ilPages;
        acq = std::make_unique<Acquisition>(c, host);
    }
};

// The test device's options as a test wants them, from the device's defaults (the device keeps options
// from one opening to the next).
inline std::vector<std::pair<QString, QString>> testDeviceOptions(std::vector<std::pair<QString, QString>> extra)
{
    std::vector<std::pair<QString, QString>> o =
        sanetest::resetOptions(QStringLiteral("Color pattern"), QStringLiteral("20"));
    o.insert(o.end(), extra.begin(), extra.end());
    return o;
}

// A fresh folder for captures, with the capture settings the tests start from; the folder ends in '/'.
inline QString freshCaptureFolder()
{
    const QString folder = testenv::freshDir(QStringLiteral("captures")) + u'/';
    CaptureSettings.folderPath = folder;
    CaptureSettings.GenericName = QStringLiteral("Captured");
    CaptureSettings.ScreenType = 1;
    return folder;
}

// Answers the source selection with the first device, then the scanner's settings window with "Scan"
// and the settings as they are.
inline void chooseFirstSource(ScriptedInteraction& ui)
{
    ui.modalHandlers.push_back([](QDialog& d) {
        if (auto* l = d.findChild<QListWidget*>(QStringLiteral("lstSources")))
            l->setCurrentRow(0);
        return int(QDialog::Accepted);
    });
    ui.modalHandlers.push_back([](QDialog&) { return int(QDialog::Accepted); });
}

// A peer tool's report (standard output, then standard error); exitCode is -1 when it did not run to its end.
inline QString runTool(const QString& tool, const QStringList& args, int* exitCode = nullptr)
{
    const peer::Result r = peer::run(tool, args);
    if (exitCode)
        *exitCode = r.exitCode;
    return QString::fromUtf8(r.out);
}

// pdfinfo reads ten pages and qpdf finds the file sound. A failure is recorded for the running test.
inline void verifyTenPagePdf(const QString& pdf)
{
    int code = -1;
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf}, &code);
    QCOMPARE(code, 0);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+10\\b"))), qPrintable(info));
    runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &code);
    QCOMPARE(code, 0);
}
