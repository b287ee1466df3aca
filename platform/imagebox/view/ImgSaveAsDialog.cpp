/*
 * Asks for a file name and type, then saves the current image there. The list of formats feeds
 * both the dialog's filter and the extension added to the answer, so its order ties the two
 * together. The final name is settled first, then an existing file is confirmed, and only after
 * that does ImgSaveFile run. False covers a missing image, a cancelled question and a failed save
 * alike.
 */
#include "core/Interaction.h"
#include "core/VbError.h"
#include "platform/imagebox/view/ImgView.h"
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace {
struct SaveFormat {
    const char* description;
    QStringList extensions;  // the first is appended to a name without one of them
};

const QList<SaveFormat>& saveFormats()
{
    // The dialog's 1-based filter index counts these entries in this order, with JPEG as the
    // preselected first.
    static const QList<SaveFormat> formats = {
        {"JPEG image", {"jpg", "jpeg", "jpe"}},
        {"TIFF image", {"tif", "tiff"}},
        {"PNG image", {"png"}},
        {"Windows bitmap", {"bmp"}},
        {"GIF image", {"gif"}},
        {"Photoshop image", {"psd"}},
        {"PDF document", {"pdf"}},
    };
    return formats;
}

QString saveFilter()
{
    QStringList parts;
    for (const SaveFormat& f : saveFormats()) {
        QStringList patterns;
        for (const QString& e : f.extensions)
            patterns << QStringLiteral("*.") + e;
        // Descriptions and patterns alternate, giving "JPEG image|*.jpg;*.jpeg;*.jpe|TIFF
        // image|*.tif;*.tiff" and so on.
        parts << QString::fromLatin1(f.description) << patterns.join(QLatin1Char(';'));
    }
    return parts.join(QLatin1Char('|'));
}
}  // namespace

bool ImgView::ImgSaveAsDialog(QWidget* owner)
{
    if (!hasImage())
        return false;
    // The quality panel lives inside the dialog; the dialog hands it back when it closes.
    QWidget panel;
    auto* row = new QHBoxLayout(&panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("JPEG quality:"), &panel);
    auto* quality = new QSpinBox(&panel);
    quality->setObjectName(QStringLiteral("ImgJpegQuality"));
    quality->setRange(1, 100);
    quality->setValue(std::clamp<int>(ImgJpegQuality, 1, 100));
    label->setBuddy(quality);
    row->addWidget(label);
    row->addWidget(quality);
    row->addStretch(1);

    FileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save Image As");
    request.filter = saveFilter();
    request.filterIndex = 1;
    request.owner = owner;
    request.extensionPanel = &panel;
    if (!loadedFile.isEmpty()) {
        const QFileInfo source(loadedFile);
        request.initialDir = source.absolutePath();
        // Only the last suffix is dropped, so "scan.v2.png" suggests "scan.v2" and the chosen type
        // supplies the new one.
        request.fileName = source.completeBaseName();
    }
    const FileDialogResult answer = dialogfolder::fileDialog(request);
    if (answer.fileName.isEmpty())
        return false;

    // A name without one of the chosen type's extensions gets the type's first one.
    const SaveFormat& format =
        saveFormats().value(std::clamp<int>(answer.filterIndex, 1, int(saveFormats().size())) - 1);
    // With PNG chosen, "photo" becomes "photo.png" and "photo.jpg" becomes "photo.jpg.png", so the
    // written format matches the chosen type. The comparison ignores case.
    QString path = answer.fileName;
    if (!format.extensions.contains(QFileInfo(path).suffix().toLower()))
        path += QLatin1Char('.') + format.extensions.first();
    const QFileInfo target(path);
    // Tested after the extension is added, so the question is about the file that will really be
    // replaced.
    if (target.exists()) {
        if (!target.isFile()) {
            MsgBox(QStringLiteral("%1 is not a file.").arg(path), vbmsg::vbExclamation, {}, owner);
            return false;
        }
        if (MsgBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(target.fileName()),
                   vbmsg::vbQuestion | vbmsg::vbYesNo, {}, owner)
            != vbmsg::vbYes)
            return false;
    }
    // Stored before the save because ImgSaveFile reads it, and after the questions so that a
    // cancelled dialog leaves the old quality.
    ImgJpegQuality = quality->value();
    try {
        ImgSaveFile(path);
    } catch (const VbError& e) {
        MsgBox(QStringLiteral("The image could not be saved.\n") + e.description(), vbmsg::vbExclamation, {}, owner);
        return false;
    }
    return true;
}
