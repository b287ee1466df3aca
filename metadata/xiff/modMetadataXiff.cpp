#include "metadata/xiff/modMetadataXiff.h"
#include "core/ErrorTrap.h"
#include "platform/imagebox/metadata/ImgMetadata.h"
#include "core/VbError.h"
#include "metadata/xiff/clsFileEXIF.h"

namespace {
// The application title that every EXIF change stamps into "Software".
const QString kAppTitle = QStringLiteral("Velmora Tessivo");

// The date tags of EXIF, compared as the metadata name tables compare them (trimmed, any case).
bool isExifDateAttribute(const QString& name)
{
    const QString key = name.trimmed().toLower();
    return key == QLatin1String("datetime") || key == QLatin1String("datetimeoriginal")
           || key == QLatin1String("datetimedigitized");
}

// A side file's date text as a date: the EXIF form, ISO 8601 or the list's "m/d/yyyy h:mm:ss AM/PM".
QDateTime toDate(const ImgMetadata& box, const QString& text)
{
    try {
        return box.ImgExifDateValue(text);
    } catch (const VbError&) {
    }
    const QString t = text.trimmed();
    for (const QString& form :
         {QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("M/d/yyyy h:mm:ss AP"), QStringLiteral("M/d/yyyy")}) {
        const QDateTime d = QDateTime::fromString(t, form);
        if (d.isValid())
            return d;
    }
    vbRaise(vb::errTypeMismatch);
}
}

void subLoadEXIFFile(const QString& path, ImgMetadata& box)
{
    runTrappedSub(QStringLiteral("modMetadata.subLoadEXIFFile"), [&](ErrorTrap& t) {
        t.step(1);
        clsFileEXIF file;
        file.OpenForRead(path);
        t.step(2);
        while (!file.fEof()) {
            QString name, value;
            file.ReadEXIF(name, value);
            t.step(3);
            if (isExifDateAttribute(name))
                value = box.ImgExifDateString(toDate(box, value));
            t.step(4);
            try {
                box.ImgExifSet(name, value);
            } catch (const VbError& e) {
                if (e.number() != vb::errInvalidPropertyValue)
                    throw;  // a refused (structural) tag is skipped like any other refusal
            }
            t.step(2);
        }
        t.step(5);
        box.ImgExifSet(QStringLiteral("Software"), kAppTitle);
        t.step(6);
        file.closefile();
    });
}
