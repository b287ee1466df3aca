#pragma once
// Photos as phones and cameras write them, made for the tests from camera-like pictures: JPEGs with a
// camera's EXIF (exiftool), HEIC and AVIF files from libheif's own encoder (heif-enc, or its encoder API
// where a rotation must go into the file), and DNG files laid out here as a camera writes them (a
// Bayer mosaic of 16-bit samples, the camera's white balance and colour matrix, an embedded JPEG preview).
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace camerasamples {

// The camera's EXIF the sample files carry (exiftool -G1 names): Make, Model, DateTimeOriginal, ...
inline constexpr const char* kMake = "Korvane";
inline constexpr const char* kModel = "Field One";
inline constexpr const char* kDateTimeOriginal = "2024:05:06 07:08:09";
inline constexpr const char* kArtist = "Test Photographer";

// The HEIF file with its 'ispe' box (the picture's declared size) set to width x height; empty when the
// file has none.
QByteArray withDeclaredSize(QByteArray heif, uint32_t width, uint32_t height);

// The files most tests read, written into `dir` from one picture (`picture`, width x height as stored).
struct Set {
    QImage picture;
    QString jpeg;        // the camera JPEG of it (Orientation 1)
    QString heic;        // heif-enc from the JPEG, with a 160-pixel thumbnail and the JPEG's EXIF
    QString avif;        // the same as AVIF
    QString turnedHeic;  // libheif's encoder: rotated 90 degrees clockwise by the file (shown height x width),
                         // a 160-pixel thumbnail and the camera's EXIF
    QString dng;         // with a half-size JPEG preview and the camera's EXIF
    QString turnedDng;   // the same with Orientation 6
    QString bareDng;     // neither preview nor EXIF
    bool ok = false;
};
Set writeSet(const QString& dir, int width = 640, int height = 480);

// `image` turned as an EXIF orientation asks (1..8): what a viewer shows of a picture stored so.
QImage upright(const QImage& stored, int orientation);

// The mean absolute difference per channel (0..255) of two pictures, the second scaled to the first's
// size; -1 when either is null.
double meanDifference(const QImage& a, const QImage& b);

}
