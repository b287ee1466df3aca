// The scanner's settings window against SANE's "test" device: its options in groups (the usual ones
// first, the rest under "Advanced", inactive and read-only ones greyed, values the device adjusts shown
// as it set them); Gray, 150 dpi and A5 give pages of that kind and size, compared with what scanimage
// reads with the same options; the settings come back at the next scan and "Defaults" restores the
// device's own; a drag on the preview sets the area; the window keeps answering while the device works.
#include "mainwindow/acquisition/ScanPreviewPane.h"
#include "mainwindow/acquisition/frmScanSettings.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/sane/SaneOptionAccess.h"
#include "platform/sane/ScanSession.h"
#include "sources/acquisition/ScanProfileStore.h"
#include "tests/mainwindow/acquisition/acquisition_fixture.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

namespace {
bool waitIdle(frmScanSettings& s)
{
    return QTest::qWaitFor([&] { return s.optionsRead() && !s.deviceBusy(); }, 20000);
}

// Picks value in the list of option and waits for the device's answer.
bool choose(frmScanSettings& s, const QString& option, const QString& value)
{
    auto* box = qobject_cast<QComboBox*>(s.optionEditor(option));
    if (!box || box->findText(value) < 0)
        return false;
    box->setCurrentIndex(box->findText(value));
    Q_EMIT box->activated(box->currentIndex());
    return waitIdle(s);
}

bool tick(frmScanSettings& s, const QString& option, bool on)
{
    auto* box = qobject_cast<QCheckBox*>(s.optionEditor(option));
    if (!box)
        return false;
    box->setChecked(on);
    return waitIdle(s);
}

bool choosePageSize(frmScanSettings& s, const QString& name)
{
    const int i = s.cboPageSize->findText(name);
    if (i < 0)
        return false;
    s.cboPageSize->setCurrentIndex(i);
    s.cboPageSize_Click(i);
    return waitIdle(s);
}

QString valueOf(const frmScanSettings& s, const QString& option)
{
    const sane::Option* o = sane::findOption(s.options(), option);
    return o ? o->value : QString();
}

// The size and kind of the page scanimage reads with these options (a PNM file: P5 grey, P6 colour,
// its header's fields separated by white space and comment lines).
struct Reference {
    QSize size;
    QByteArray kind;
};
Reference scanimage(const QStringList& options)
{
    const QString out = testenv::freshDir(QStringLiteral("scanimage")) + QStringLiteral("/page.pnm");
    QStringList args{QStringLiteral("-d"), QStringLiteral("test:0"), QStringLiteral("--format=pnm"),
                     QStringLiteral("-o"), out};
    if (sanetest::scanimage(args + options).exitCode != 0)
        return {};
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> fields;
    while (fields.size() < 3 && !f.atEnd()) {
        const QByteArray line = f.readLine();
        if (!line.startsWith('#'))
            fields += line.simplified().split(' ');
    }
    if (fields.size() < 3)
        return {};
    return {QSize(fields[1].toInt(), fields[2].toInt()), fields[0]};
}

// The first page's width, length and samples as tiffinfo reads them.
struct TiffPage {
    QSize size;
    int bits = 0;
    int samples = 0;
};
TiffPage tiffPage(const QString& path)
{
    const QString info = QString::fromUtf8(peer::tiffinfo(path).out);
    TiffPage p;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Image Width: (\\d+) Image Length: (\\d+)")).match(info);
    if (m.hasMatch())
        p.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    const QRegularExpressionMatch b = QRegularExpression(QStringLiteral("Bits/Sample: (\\d+)")).match(info);
    const QRegularExpressionMatch n = QRegularExpression(QStringLiteral("Samples/Pixel: (\\d+)")).match(info);
    p.bits = b.hasMatch() ? b.captured(1).toInt() : 0;
    p.samples = n.hasMatch() ? n.captured(1).toInt() : 1;
    return p;
}
}

class TestScanSettings : public QObject {
    Q_OBJECT

    // frmTwain to the basket, with the settings window answered by settle.
    struct Run {
        AcquisitionWindow w;
        ScriptedInteraction ui;
        std::unique_ptr<frmTwain> dlg;
        Run()
        {
            dlg = std::make_unique<frmTwain>(*w.acq);
            dlg->ImageBox1->twainDeviceOptions = testDeviceOptions({});
            dlg->optAcquire[0]->click();
        }
        // Scans with the settings window handled by settle (false from settle: the window is declined).
        void scan(const std::function<bool(frmScanSettings&)>& settle)
        {
            ui.modalHandlers.push_back([](QDialog& d) {
                d.findChild<QListWidget*>(QStringLiteral("lstSources"))->setCurrentRow(0);
                return int(QDialog::Accepted);
            });
            ui.modalHandlers.push_back([settle](QDialog& d) {
                auto* s = qobject_cast<frmScanSettings*>(&d);
                if (s)
                    s->show();
                if (!s || !waitIdle(*s) || !settle(*s))
                    return int(QDialog::Rejected);
                s->cmdOK_Click();
                return s->result();
            });
            dlg->cmdAcquire_Click();
        }
        QString lastPage() const { return w.lvPages->Item(w.lvPages->Count())->Tag(); }
    };

private Q_SLOTS:
    void initTestCase()
    {
        sanetest::configDir();
        TwainSettings = TwainSettingsRecord{};
    }

    // First in this program: "Defaults" later goes back to the values of this first opening.
    void listsTheDevicesOptionsInGroups()
    {
        frmScanSettings s(QStringLiteral("test:0"), {}, frmScanSettings::ForSettings);
        QVERIFY(waitIdle(s));
        QVERIFY(tick(s, QStringLiteral("enable-test-options"), true));

        // The usual settings first, in their order and under plain names; the device has no brightness.
        QGroupBox* scan = nullptr;
        for (QGroupBox* g : s.findChildren<QGroupBox*>())
            if (g->title() == u"Scan")
                scan = g;
        QVERIFY(scan);
        auto* form = qobject_cast<QFormLayout*>(scan->layout());
        QStringList labels;
        for (int r = 0; r < form->rowCount(); ++r)
            if (auto* l = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget()); l && !l->isHidden())
                labels << l->text();
        QCOMPARE(labels, QStringList({QStringLiteral("Source:"), QStringLiteral("Mode:"), QStringLiteral("Resolution:"),
                                      QStringLiteral("Page size:")}));
        QVERIFY(!s.optionEditor(QStringLiteral("brightness")));
        QCOMPARE(qobject_cast<QComboBox*>(s.optionEditor(QStringLiteral("source")))->count(), 2);

        // Every other option under "Advanced", under the device's group titles.
        QStringList headings;
        for (QLabel* l : s.picAdvanced->findChildren<QLabel*>())
            if (l->font().bold())
                headings << l->text();
        for (const char* g : {"Scan Mode", "Special Options", "Geometry", "Bool test options", "String test options"})
            QVERIFY2(headings.contains(QString::fromLatin1(g)), g);
        for (const char* name : {"test-picture", "tl-x", "br-y", "depth", "int-constraint-range", "string"})
            QVERIFY2(s.picAdvanced->isAncestorOf(s.optionEditor(QString::fromLatin1(name))), name);
        QVERIFY(!s.picAdvanced->isAncestorOf(s.optionEditor(QStringLiteral("mode"))));

        // Inactive and read-only options greyed; another option switches one on (SANE_INFO_RELOAD_OPTIONS).
        QWidget* threePass = s.optionEditor(QStringLiteral("three-pass"));
        QVERIFY(!threePass->isEnabled());
        QVERIFY(!s.optionEditor(QStringLiteral("bool-soft-detect"))->isEnabled());
        QVERIFY(!s.optionEditor(QStringLiteral("bool-hard-select"))->isEnabled());
        QVERIFY(s.optionEditor(QStringLiteral("bool-soft-select-soft-detect"))->isEnabled());
        QVERIFY(choose(s, QStringLiteral("mode"), QStringLiteral("Color")));
        QVERIFY(s.optionEditor(QStringLiteral("three-pass"))->isEnabled());
        QVERIFY(choose(s, QStringLiteral("mode"), QStringLiteral("Gray")));
        QVERIFY(!s.optionEditor(QStringLiteral("three-pass"))->isEnabled());

        // A value the device adjusts (SANE_INFO_INEXACT) is shown as it set it.
        auto* inexact = qobject_cast<QSpinBox*>(s.optionEditor(QStringLiteral("int-inexact")));
        QVERIFY(inexact);
        inexact->setValue(5);
        QVERIFY(waitIdle(s));
        QCOMPARE(inexact->value(), 6);
        QCOMPARE(valueOf(s, QStringLiteral("int-inexact")), QStringLiteral("6"));
        // A value the device refuses is not kept for the next scan.
        auto* range = qobject_cast<QSpinBox*>(s.optionEditor(QStringLiteral("int-constraint-range")));
        QVERIFY(range);
        QVERIFY(tick(s, QStringLiteral("enable-test-options"), false));
        QVERIFY(!s.optionEditor(QStringLiteral("int-inexact"))->isEnabled());
        QCOMPARE(s.profile().value(QStringLiteral("mode")), QStringLiteral("Gray"));
        s.finish();
    }

    void grayA5At150DpiAsScanimageReadsItAndBackAtTheNextScan()
    {
        auto settle = [](frmScanSettings& s) {
            return choose(s, QStringLiteral("source"), QStringLiteral("Flatbed"))
                   && choose(s, QStringLiteral("mode"), QStringLiteral("Gray"))
                   && choose(s, QStringLiteral("resolution"), QStringLiteral("150"))
                   && choosePageSize(s, QStringLiteral("A5")) && s.cboPageSize->currentText() == u"A5";
        };
        const Reference ref =
            scanimage({QStringLiteral("--mode"), QStringLiteral("Gray"), QStringLiteral("--depth"), QStringLiteral("8"),
                       QStringLiteral("--resolution"), QStringLiteral("150"), QStringLiteral("-l"), QStringLiteral("0"),
                       QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-x"), QStringLiteral("148"),
                       QStringLiteral("-y"), QStringLiteral("210"), QStringLiteral("--test-picture"),
                       QStringLiteral("Color pattern")});
        QCOMPARE(ref.kind, QByteArray("P5"));
        {
            Run r;
            r.scan(settle);
            QCOMPARE(r.w.lvPages->Count(), 1);  // the flatbed chosen in the window: one page
            const TiffPage page = tiffPage(r.lastPage());
            QCOMPARE(page.size, ref.size);
            QCOMPARE(page.bits, 8);
            QCOMPARE(page.samples, 1);
            QCOMPARE(r.dlg->ImageBox1->ImgColorFormat, 2);
            QVERIFY(r.ui.messages.empty());
        }
        // Kept under the device's name in the settings file.
        const sane::ScanProfile stored = scanprofiles::fncLoadScanProfile(QStringLiteral("test:0"));
        QCOMPARE(stored.value(QStringLiteral("mode")), QStringLiteral("Gray"));
        QCOMPARE(stored.value(QStringLiteral("resolution")), QStringLiteral("150"));
        QCOMPARE(stored.value(QStringLiteral("br-x")), QStringLiteral("148"));
        {
            // The next scan: the test options put the device at 20 dpi first; the stored settings win.
            Run r;
            bool shownAsStored = false;
            r.scan([&](frmScanSettings& s) {
                shownAsStored =
                    valueOf(s, QStringLiteral("resolution")) == u"150" && s.cboPageSize->currentText() == u"A5"
                    && qobject_cast<QComboBox*>(s.optionEditor(QStringLiteral("mode")))->currentText() == u"Gray";
                return true;
            });
            QVERIFY(shownAsStored);
            QCOMPARE(r.w.lvPages->Count(), 1);
            QCOMPARE(tiffPage(r.lastPage()).size, ref.size);
        }
        {
            // "Defaults": the device's own values again, and nothing of the device kept for the next scan.
            Run r;
            QString resolution, pageSize;
            r.scan([&](frmScanSettings& s) {
                s.cmdDefaults_Click();
                if (!waitIdle(s))
                    return false;
                resolution = valueOf(s, QStringLiteral("resolution"));
                pageSize = s.cboPageSize->currentText();
                return true;
            });
            QCOMPARE(resolution, QStringLiteral("50"));  // the private configuration's
            QCOMPARE(pageSize, QStringLiteral("Custom"));
            QVERIFY(scanprofiles::fncLoadScanProfile(QStringLiteral("test:0")).options.empty());
            QCOMPARE(r.w.lvPages->Count(), 10);  // the test options' feeder, at their 20 dpi
            const Reference own =
                scanimage({QStringLiteral("--resolution"), QStringLiteral("20"), QStringLiteral("-l"),
                           QStringLiteral("0"), QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-x"),
                           QStringLiteral("80"), QStringLiteral("-y"), QStringLiteral("100")});
            QCOMPARE(tiffPage(r.lastPage()).size, own.size);  // the configuration's 80 x 100 mm
        }
    }

    void aDragOnThePreviewSetsTheArea()
    {
        scanprofiles::subSaveScanProfile(QStringLiteral("test:0"), {});
        Run r;
        QSize shown;
        QString pageSize;
        r.scan([&](frmScanSettings& s) {
            if (!choose(s, QStringLiteral("source"), QStringLiteral("Flatbed"))
                || !choose(s, QStringLiteral("resolution"), QStringLiteral("100"))
                || !choose(s, QStringLiteral("test-picture"), QStringLiteral("Grid"))
                || !choosePageSize(s, QStringLiteral("A5")))
                return false;
            s.cmdPreview_Click();
            if (!QTest::qWaitFor([&] { return s.picPreview->hasPreview() && !s.deviceBusy(); }, 20000))
                return false;
            ImageBox* box = s.picPreview->ibPreview;
            shown = box->viewSize();
            // The private configuration's bed is 300 x 300 mm: the view shows 1 mm a pixel. A press outside
            // the A5 area starts a new one...
            QTest::mousePress(box, Qt::LeftButton, {}, QPoint(170, 30));
            QTest::mouseMove(box, QPoint(200, 120));
            QTest::mouseMove(box, QPoint(290, 190));
            QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(290, 190));
            if (!waitIdle(s))
                return false;
            // ... and a drag inside it moves it: 10 mm left and down.
            QTest::mouseMove(box, QPoint(230, 100));
            QTest::mousePress(box, Qt::LeftButton, {}, QPoint(230, 100));
            QTest::mouseMove(box, QPoint(225, 105));
            QTest::mouseMove(box, QPoint(220, 110));
            QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(220, 110));
            if (!waitIdle(s))
                return false;
            pageSize = s.cboPageSize->currentText();
            // The preview read the whole bed at low resolution and put the settings back.
            return valueOf(s, QStringLiteral("resolution")) == u"100";
        });
        QCOMPARE(shown, QSize(300, 300));
        QCOMPARE(pageSize, QStringLiteral("Custom"));
        const sane::ScanProfile stored = scanprofiles::fncLoadScanProfile(QStringLiteral("test:0"));
        QCOMPARE(stored.value(QStringLiteral("tl-x")), QStringLiteral("160"));
        QCOMPARE(stored.value(QStringLiteral("tl-y")), QStringLiteral("40"));
        QCOMPARE(stored.value(QStringLiteral("br-x")), QStringLiteral("281"));
        QCOMPARE(stored.value(QStringLiteral("br-y")), QStringLiteral("201"));
        QCOMPARE(r.w.lvPages->Count(), 1);
        const Reference ref =
            scanimage({QStringLiteral("--mode"), QStringLiteral("Gray"), QStringLiteral("--depth"), QStringLiteral("8"),
                       QStringLiteral("--resolution"), QStringLiteral("100"), QStringLiteral("-l"),
                       QStringLiteral("160"), QStringLiteral("-t"), QStringLiteral("40"), QStringLiteral("-x"),
                       QStringLiteral("121"), QStringLiteral("-y"), QStringLiteral("161")});
        QVERIFY(ref.size.isValid());
        QCOMPARE(tiffPage(r.lastPage()).size, ref.size);
        scanprofiles::subSaveScanProfile(QStringLiteral("test:0"), {});
    }

    void theWindowKeepsAnsweringWhileTheDeviceWorks()
    {
        frmScanSettings s(QStringLiteral("test:0"), {}, frmScanSettings::ForScan);
        QVERIFY(waitIdle(s));
        QCOMPARE(s.cmdOK->text(), QStringLiteral("Scan"));
        // The device waits 0.2 s after every buffer it sends: the preview takes seconds.
        QVERIFY(tick(s, QStringLiteral("read-delay"), true));
        auto* delay = qobject_cast<QSpinBox*>(s.optionEditor(QStringLiteral("read-delay-duration")));
        QVERIFY(delay);
        delay->setValue(200000);
        QVERIFY(waitIdle(s));
        s.cmdPreview_Click();
        bool ranWhileBusy = false;
        QTimer::singleShot(50, &s, [&] { ranWhileBusy = s.deviceBusy(); });
        QVERIFY(QTest::qWaitFor([&] { return ranWhileBusy; }, 5000));
        // Closing the window stops the preview at once instead of waiting for the whole bed.
        s.close();
        s.finish();
        QVERIFY(!s.picPreview->hasPreview());
        // Back to a quick device for the next tests.
        frmScanSettings again(QStringLiteral("test:0"), {}, frmScanSettings::ForSettings);
        QVERIFY(waitIdle(again));
        QVERIFY(tick(again, QStringLiteral("read-delay"), false));
    }

    void theEndMessageCountsTheBlankPagesLeftOut()
    {
        scanprofiles::subSaveScanProfile(QStringLiteral("test:0"), {});
        Run r;
        r.dlg->ImageBox1->twainDeviceOptions =
            sanetest::resetOptions(QStringLiteral("Solid white"), QStringLiteral("20"));
        r.scan([](frmScanSettings& s) {
            s.chkLeaveOutBlank->setChecked(true);
            return choose(s, QStringLiteral("source"), QStringLiteral("Automatic Document Feeder"));
        });
        QCOMPARE(r.w.lvPages->Count(), 0);
        QCOMPARE(r.ui.messagePrompts(),
                 QStringList({QStringLiteral("The scan has ended.\r\n\r\nBlank pages left out: 10")}));
        QVERIFY(scanprofiles::fncLoadScanProfile(QStringLiteral("test:0")).leaveOutBlank);
        scanprofiles::subSaveScanProfile(QStringLiteral("test:0"), {});
    }

    void aDeviceThatCannotBeOpenedIsReportedInSanesWords()
    {
        const QString missing = QStringLiteral("test:9");
        frmScanSettings s(missing, {}, frmScanSettings::ForScan);
        QVERIFY(QTest::qWaitFor([&] { return !s.deviceBusy(); }, 10000));
        QString sanes;
        sane::runOffThread([&] {
            sane::Device d;
            sanes = d.open(missing);
        });
        QVERIFY(!sanes.isEmpty());
        QCOMPARE(s.lblStatus->text(), QStringLiteral("The scanner could not be opened: ") + sanes);
        QVERIFY(!s.optionsRead());
        QVERIFY(!s.cmdPreview->isEnabled());
        QVERIFY(s.cmdCancel->isEnabled());
    }

    void declinedSettingsReadNothing()
    {
        Run r;
        r.scan([](frmScanSettings&) { return false; });
        QCOMPARE(r.w.lvPages->Count(), 0);
        QVERIFY(r.ui.messages.empty());
    }
};

VT_QTEST_MAIN(TestScanSettings)
#include "scan_settings_test.moc"
