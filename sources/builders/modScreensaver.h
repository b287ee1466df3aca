#pragma once
// The executable builders: a template program copied out of the resources, followed by the pictures as
// JPEG and their list (see Payload.h). Each writer takes its pictures, its converter and its progress
// sink as arguments; questions and messages go through the user-interaction seam.
#include "foundation/files/FileHelpers.h"  // fncGetTempFolder
#include "core/LongOperation.h"
#include "foundation/settings/Settings.h"
#include "templates/payload/Payload.h"
#include <QImage>
#include <QString>
#include <QVector>
#include <cstdint>
#include <functional>
#include <type_traits>

// One picture of the basket as the builders see it.
struct BuilderEntry {
    QString title;  // the entry's name in the list
    QString path;   // the file every output loads
};

// Turns one picture file into a temporary JPEG; returns its path, or "" when the picture is skipped.
// With `ahead`, the basket writers ask the page pipeline's workers (pipeline.Workers; 1: none) for a
// row's JPEG bytes first (empty: the row is converted here); ahead must give exactly the bytes convert
// would write, and touch nothing shared. The payload is the same, byte for byte, either way. The window
// sets pipeline from the user's settings; the builders read no program-wide record.
struct JpegConverter {
    using Convert = std::function<QString(const QString& imagePath, int16_t n, int16_t quality, uint8_t processTasks)>;
    using Ahead = std::function<QByteArray(const QString& imagePath, int16_t quality, uint8_t processTasks)>;
    Convert convert;
    Ahead ahead;
    PipelineSettingsRecord pipeline;
    JpegConverter() = default;
    template <class F,
              class = std::enable_if_t<std::is_invocable_r_v<QString, F&, const QString&, int16_t, int16_t, uint8_t>>>
    JpegConverter(F f) : convert(std::move(f))
    {}
    QString operator()(const QString& imagePath, int16_t n, int16_t quality, uint8_t processTasks) const
    {
        return convert(imagePath, n, quality, processTasks);
    }
};

// What SaveTempJPEG needs of the rest of the program: the program's own loader for files the imaging
// control cannot open (a null image when it has no picture either), and the task replay in preview mode.
struct JpegHooks {
    std::function<QImage(const QString&)> loadPic;
    std::function<void(QImage&)> replayTasks;
};

// The options record the slideshow dialog fills before each build.
extern payload::PayloadOptions SlideShowPayloadOptions;

// Writes the named "PLUGINS" resource ("SCREENSAVER", "GREETING", "SLIDESHOW") to "plugin.tmp" in the
// private temporary folder and returns that path; "" after an error report.
QString fncGetExtractPluginPath(const QString& name);

// Converts one picture into "temp000<n>.jpg" at the given quality, replaying the tasks first when
// processTasks is 1. "" when the picture cannot be loaded (no report) or after an error report.
QString SaveTempJPEG(const QString& imagePath, int16_t n, int16_t quality, uint8_t processTasks,
                     const JpegHooks& hooks = {});
// The JPEG bytes SaveTempJPEG would write, made without the window's thread: only for a file the imaging
// control loads and no task replay; empty whenever SaveTempJPEG itself must do the row.
QByteArray encodeTempJpegAhead(const QString& imagePath, int16_t quality, uint8_t processTasks, bool replays);

// The screensaver from every row. With ask, an existing output is replaced only when the user says so.
void subGenerateScreenSaver(const QString& templatePath, const QString& outputPath, bool ask,
                            const QVector<BuilderEntry>& rows, int16_t quality, uint8_t processTasks,
                            const JpegConverter& convert, ProgressSink& progress);

// A one-picture program (greeting or single-image screensaver); writes nothing when the picture could not
// be converted.
void subMakeSingleScreensaver(const QString& templatePath, const QString& outputPath, const QString& imagePath,
                              int16_t quality, uint8_t processTasks, bool ask, const JpegConverter& convert);

// The slideshow from every row, with SlideShowPayloadOptions; asks for the output file itself.
void MkSlideShow(int16_t quality, uint8_t processTasks, const QVector<BuilderEntry>& rows, const JpegConverter& convert,
                 ProgressSink& progress);

// The converter the program uses: SaveTempJPEG with the given hooks.
JpegConverter defaultJpegConverter(JpegHooks hooks = {});
