#pragma once
// The picture class of the program: loads image files into pictures at their actual size, fitted into a
// box or drawn whole into a box of fixed size on a background colour, and redraws an existing picture
// at such a size. All drawing is smooth. Pictures are QImages (RGB32, the screen's kind of bitmap).
//
// One instance lives for the whole run (held by the main window); LoadPic and the basket's thumbnails
// use it through currentGdip().
#include <QHash>
#include <QImageReader>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

class cGDIP : public QObject {
    Q_OBJECT
public:
    explicit cGDIP(QObject* parent = nullptr);
    ~cGDIP() override;

    // Raises the event Error with the status text of lGdiError; nothing in the program calls it.
    void Error(int32_t lGdiError, const QString& sClassName);
    // The encoder index stored under a file pattern such as "*.JPG" (any case); -1 when absent.
    int32_t ExtensionExists(const QString& sKey) const;
    // Loads a file (format by content). loadAs 0 actual size, 1 fitted into FixedWidth x FixedHeight
    // (never enlarged), 2 exactly FixedWidth x FixedHeight with the image drawn whole and centred on
    // BackColor (0x00BBGGRR), or stretched over it when RetainRatio is False. actualWidth/actualHeight
    // receive the image's own size. A null image when the file cannot be read or is beyond the
    // allocation bound; never raises for such a file.
    QImage LoadPictureGDIPlus(const QString& PicFile, int32_t loadAs, int32_t FixedWidth, int32_t FixedHeight,
                              uint32_t BackColor, bool RetainRatio, int32_t& actualWidth, int32_t& actualHeight);
    // Redraws a picture at loadAs 1 (fit, using actualWidth x actualHeight as its size) or 2 (fixed).
    // picType: 1 bitmap, 2 metafile, 3 icon, 4 enhanced metafile; every kind is a QImage here.
    QImage ResizePicture(const QImage& Handle, int32_t actualWidth, int32_t actualHeight, int32_t picType,
                         int32_t FixedWidth, int32_t FixedHeight, int32_t loadAs, uint32_t BackColor, bool RetainRatio);

    // Status text of a status code ("Unknown GDI+ Error" for 0 and unknown codes).
    static QString statusText(int32_t code);
    // Encoders known to the class, by index (their format names).
    int32_t encoderCount() const { return static_cast<int32_t>(m_encoders.size()); }

Q_SIGNALS:
    void Error(int32_t lGdiError, const QString& sErrorDesc, const QString& sClassName);

private:
    // A JPEG's thumbnail (mode 2) of the upright size: the embedded preview when it fits, else the scaled
    // decode (big progressive ones within the shared decode budget); upright by the EXIF Orientation.
    static QImage jpegThumbnail(QImageReader& reader, const QString& path, QSize size, int orientation, int w, int h,
                                uint32_t backColor, bool retainRatio);
    // The canvas of w x h filled with BackColor and the image drawn on it.
    static QImage drawOnCanvas(const QImage& image, QSize imageSize, int w, int h, uint32_t backColor,
                               bool retainRatio);

    QStringList m_encoders;
    QHash<QString, int32_t> m_patterns;  // upper-case pattern -> encoder index
};

// The program's one instance (registered by the main window); a private one is made on first use when
// none was registered.
cGDIP& currentGdip();
void setCurrentGdip(cGDIP* gdip);
