#pragma once
// Reads width, height and bits per pixel (and for some formats the resolution and whether the image is
// grey) from the first bytes of GIF, BMP, JPEG, TIFF (either byte order) and PNG files, without decoding any
// pixels. Sizes above 32,767 pixels overflow (error 6).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>

class clsImageHeaderInfo {
public:
    // GIF or BMP header: sets Width, Height and BitsPerPixel (0 for other files). Raises 53 for a missing
    // file, 75 for one that cannot be read and 6 for a size above 32,767.
    void ReadGIF_BMP_Header(const QString& sFileName);
    // JPEG, TIFF ("II" or "MM") or PNG header, chosen by the file's signature; True when that format's reader
    // finished. Never raises.
    bool ReadJPEG_TIFF_PNG_Header(const QString& filename);

    int16_t dpi() const { return m_dpi; }
    bool IsGray() const { return m_isGray; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    uint8_t BitsPerPixel() const { return m_bitsPerPixel; }

private:
    bool readTiff(bool bigEndian);
    bool readPng();
    bool readJpeg();
    // Bytes at a position; those beyond the end of the file read as 0.
    QByteArray readAt(qint64 pos, qint64 count);
    QByteArray readNext(qint64 count);

    QFile m_file;
    qint64 m_size = 0;
    qint64 m_pos = 0;
    int16_t m_height = 0;
    int16_t m_width = 0;
    int16_t m_dpi = 0;
    uint8_t m_bitsPerPixel = 0;
    bool m_isGray = false;
};
