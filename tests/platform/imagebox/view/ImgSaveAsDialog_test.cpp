// The control's own save dialog: every format ImgSaveFile writes, the JPEG quality from its panel, the
// extension the chosen type adds, and the question before an existing file is replaced.
#include "platform/imagebox/documents/ImgDocuments.h"
#include "platform/imagebox/view/ImgView.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestEnv.h"
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

namespace {
// Answers the dialog as a user would: a quality typed into the panel, then a name and a type.
class SaveAsUser : public ScriptedInteraction {
public:
    // 0 leaves the quality as the panel shows it.
    int quality = 0;
    FileDialogResult fileDialog(const FileDialogRequest& request) override
    {
        // The quality has to be in the panel before the base class answers, because that answer
        // closes the dialog. Requests without a panel or without a number field are passed on
        // unchanged.
        if (quality && request.extensionPanel)
            if (auto* box = request.extensionPanel->findChild<QSpinBox*>())
                box->setValue(quality);
        return ScriptedInteraction::fileDialog(request);
    }
};

// The view and the documents family, as the control joins them (a PDF is saved by the documents).
struct Box : ImgView, ImgDocuments {};

QImage picture()
{
    QImage img(64, 48, QImage::Format_RGB32);
    // Both ramps stay within a byte (63 x 4 = 252, 47 x 5 = 235), and the mixed blue gives the
    // lossy formats some detail to work on.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 0xFF));
    return img;
}

// Returns what the program printed, waiting at most 30 seconds. If it cannot be started the result
// is empty, so the checks on it fail rather than pass.
QByteArray tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}
}

// QtTest runs the private slots as separate tests. The box is never handed the scripted user:
// having one alive is enough for its answers to be used, so each is kept in a block or loop of its
// own.
class TstImgSaveAsDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTypeIsWrittenWithItsExtension()
    {
        const QString dir = testenv::freshDir(QStringLiteral("saveas"));
        Box box;
        box.ImgBitmapHandle(picture());
        // The filter index counts from 1 and decides the format, not the typed name. "h.JPEG"
        // already has an ending that suits type 1 and keeps it, capitals included. "i.jpg" with
        // the PNG type becomes "i.jpg.png", since .jpg does not belong to that type.
        const struct {
            int filterIndex;
            const char* typed;
            const char* written;
            const char* format;  // as an independent reader names it
        } cases[] = {
            {1, "a", "a.jpg", "JPEG"}, {2, "b", "b.tif", "TIFF"},       {3, "c", "c.png", "PNG"},
            {4, "d", "d.bmp", "BMP"},  {5, "e", "e.gif", "GIF"},        {6, "f", "f.psd", "PSD"},
            {7, "g", "g.pdf", "PDF"},  {1, "h.JPEG", "h.JPEG", "JPEG"}, {3, "i.jpg", "i.jpg.png", "PNG"},
        };
        for (const auto& c : cases) {
            SaveAsUser seam;
            seam.fileAnswers.push_back({dir + u'/' + QString::fromLatin1(c.typed), c.filterIndex});
            const bool saved = box.ImgSaveAsDialog();
            // On failure the first message box the control showed is added to the report, as it
            // usually tells why the save was refused.
            QVERIFY2(saved,
                     qPrintable(c.written + (seam.messages.empty() ? QString() : u' ' + seam.messages[0].prompt)));
            QCOMPARE(seam.fileRequests.size(), size_t(1));
            QVERIFY(seam.fileRequests[0].save);
            QVERIFY(seam.fileRequests[0].extensionPanel);
            const QString path = dir + u'/' + QString::fromLatin1(c.written);
            QVERIFY2(QFile::exists(path), qPrintable(path));
            // A PDF is checked by its page count, because pdfinfo reads it directly.
            if (QByteArray(c.format) == "PDF") {
                const QByteArray info = tool(QStringLiteral("pdfinfo"), {path});
                QVERIFY2(QString::fromLatin1(info).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))),
                         info.constData());
                continue;
            }
            const QByteArray format =
                tool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m\n"), path});
            // identify prints one line for every image it finds in a file, and a PSD can hold
            // several, so only the start is compared.
            QVERIFY2(format.startsWith(c.format), format.constData());
        }
    }

    void theQualityOfThePanelIsTheOneWritten()
    {
        const QString dir = testenv::freshDir(QStringLiteral("saveas-quality"));
        Box box;
        box.ImgBitmapHandle(picture());
        // Two values far apart on the same box: the second one proves that the panel is read anew
        // and that the first quality does not stick.
        for (int q : {15, 92}) {
            SaveAsUser seam;
            seam.quality = q;
            const QString path = dir + QStringLiteral("/q%1.jpg").arg(q);
            seam.fileAnswers.push_back({path, 1});
            QVERIFY(box.ImgSaveAsDialog());
            // The quality from the panel is also left in the property, where the program can read
            // it.
            QCOMPARE(box.ImgJpegQuality, q);
            const int written =
                tool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%Q"), path}).toInt();
            // JPEG files do not store the quality itself. identify estimates it from the
            // compression tables, so a difference of one is accepted.
            QVERIFY2(qAbs(written - q) <= 1, QByteArray::number(written).constData());
        }
    }

    void cancelAndRefusedReplacementWriteNothing()
    {
        const QString dir = testenv::freshDir(QStringLiteral("saveas-cancel"));
        Box box;
        {
            // With nothing to save the call returns false before any dialog is asked for.
            SaveAsUser seam;  // no image: no dialog
            QVERIFY(!box.ImgSaveAsDialog());
            QVERIFY(seam.fileRequests.empty());
        }
        box.ImgBitmapHandle(picture());
        {
            // No answer is queued, which counts as a cancel. The request is still recorded, so the
            // dialog was shown this time.
            SaveAsUser seam;  // cancelled
            QVERIFY(!box.ImgSaveAsDialog());
            QCOMPARE(seam.fileRequests.size(), size_t(1));
        }
        const QString path = dir + QStringLiteral("/old.png");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Plain text instead of a picture: any write to the file, even a partial one, would change
        // it.
        f.write("keep me");
        f.close();
        {
            SaveAsUser seam;
            seam.fileAnswers.push_back({path, 3});
            // The file name is accepted but the replacement refused. The call must return false,
            // ask only once and leave the old bytes in place.
            seam.messageAnswers.push_back(vbmsg::vbNo);
            QVERIFY(!box.ImgSaveAsDialog());
            QCOMPARE(seam.messages.size(), size_t(1));
            QVERIFY(seam.messages[0].prompt.contains(QStringLiteral("old.png already exists")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("keep me"));
            f.close();
        }
        {
            SaveAsUser seam;
            seam.fileAnswers.push_back({path, 3});
            // The same file and type with the other answer. The old text could not be read as PNG,
            // so the format proves that the file was really replaced.
            seam.messageAnswers.push_back(vbmsg::vbYes);
            QVERIFY(box.ImgSaveAsDialog());
            QCOMPARE(QImageReader(path).format(), QByteArray("png"));
        }
    }
};

VT_QTEST_MAIN(TstImgSaveAsDialog)
#include "ImgSaveAsDialog_test.moc"
