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

// A picture with what photos have: gradients, soft shapes, fine texture, and a white highlight that
// covers a few percent of it (so a raw developer's automatic brightness leaves it as it is).
QImage photo(int width, int height, int seed = 0);

// The camera's EXIF these helpers write (exiftool -G1 names): Make, Model, DateTimeOriginal, ...
inline constexpr const char* kMake = "Korvane";
inline constexpr const char* kModel = "Field One";
inline constexpr const char* kDateTimeOriginal = "2024:05:06 07:08:09";
inline constexpr const char* kArtist = "Test Photographer";

// The picture as a JPEG (quality 92) with the camera's EXIF and the EXIF Orientation (1..8) given;
// `stored` is the picture as the sensor saw it. False when writing or exiftool fails.
bool writeCameraJpeg(const QImage& stored, const QString& path, int orientation = 1);

// heif-enc on a JPEG: HEIC, or AVIF when the output name ends in ".avif"; `thumbnail` is heif-enc's -t
// (the thumbnail's bounding size, 0 for none). The JPEG's EXIF goes along as the file's Exif item.
bool heifEnc(const QString& jpeg, const QString& output, int thumbnail = 0);

// A HEIC (or AVIF for ".avif") written with libheif's encoder API: `stored` as the coded picture, the
// rotation and mirroring of the EXIF `orientation` as the file's transformations (irot/imir), a thumbnail
// of that bounding size (0: none) and `exifTiff` (a TIFF-structured EXIF block, may be empty) as the Exif
// item. Quality 90.
bool writeHeif(const QImage& stored, const QString& path, int orientation, int thumbnail,
               const QByteArray& exifTiff = {});

// A small TIFF-structured EXIF block with the camera's Make, Model, Artist and DateTimeOriginal.
QByteArray cameraExifTiff();

struct DngOptions {
    int orientation = 1;  // IFD0 Orientation
    QSize preview{0, 0};  // the embedded JPEG preview's size in the stored axes (empty: none)
    bool exif = true;     // the camera's EXIF in IFD0 and the Exif IFD
};
// A DNG of `stored`: the sRGB picture turned to linear light, as a camera's RGGB mosaic with the red and
// blue channels weaker than green (the camera's white balance, AsShotNeutral, brings them back), 16-bit
// samples, uncompressed; ColorMatrix1 is that of sRGB, so a developer that honours the file's white
// balance and renders to sRGB gives the picture back.
QByteArray dng(const QImage& stored, const DngOptions& options = {});
bool writeDng(const QImage& stored, const QString& path, const DngOptions& options = {});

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
