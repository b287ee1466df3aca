#pragma once
// The bounded page pipeline of the basket runs: worker threads, each with its own imaging core and
// scratch box, load and replay rows ahead of the writer; the window's thread takes the prepared pages
// strictly in row order and does all the writing itself.
//
// What callers may rely on:
// - Rows are started in row order and at most lookahead() rows ahead of the row last taken; the decoded
//   pixels in flight stay within the budget, except that a row is always admitted when nothing else is
//   in flight (one page bigger than the budget runs alone instead of waiting forever).
// - A row's reservation lasts until a later row is taken (the writer is done with it) or the pipeline
//   ends. Destroying the pipeline drops the pages in flight and joins the workers.
// - Nothing of a worker reaches the user: errors and replay reports travel in the prepared page.
#include "platform/imagebox/control/ImageCore.h"
#include "platform/imagebox/state/ImageState.h"
#include "tasks/processor/TaskProcessor.h"
#include <QImage>
#include <QString>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pagerun {

// The settings of a box that task replays set and read, carried from row to row on the one-thread road.
struct BoxSettings {
    uint32_t backColor = 0;
    bool rotateResample = true;
    bool mergeTransparent = false;
    uint32_t mergeTransparentColor = 0;
    double mergeTransparency = 0;
    int mergePlacement = 0;
    int32_t mergeX = 0, mergeY = 0;
    QString fontName;
    double fontSize = 0;
    bool fontBold = false, fontItalic = false, fontUnderline = false;
    double textAngle = 0;
    int textAlignment = 0;
    uint32_t textColor = 0, textBackColor = 0;
    bool textTransparent = true, textAntiAlias = true;
    bool useSelection = false;
    QSize boxSize;
    bool fit = false;
    int32_t pageIndex = 1;  // the TIFF page a load takes
    bool operator==(const BoxSettings&) const = default;
};
BoxSettings captureSettings(const ImageCore& box);
void applySettings(ImageCore& box, const BoxSettings& s);

// What a worker made of one row.
struct PreparedPage {
    bool onWindowThread = false;  // the row must be done on the window's thread (the one-thread road)
    bool loaded = false;          // false without error: the row is skipped
    std::exception_ptr error;     // raised by the load or the replay
    int failedStep = 0;           // the writer's step at the error
    std::vector<ReplayReport> reports;
    BoxSettings before;  // the settings the row started from
    BoxSettings after;   // and those it left
    ImageState image;    // the box's image after load and replay
    QString tag;
    QImage loadedPicture;                                  // kept by prepare when the writer asks for it
    std::shared_ptr<const PreparedPdfPage> pdf;            // the page encoded for a PDF, when prepare made it
    std::shared_ptr<const RecognisedText> text;            // the words on the page, when the run recognises text
    QString textError;                                     // why the recogniser failed on the page, "" when it did not
    std::shared_ptr<const DeflatedJpegPage> deflatedJpeg;  // a searchable page's JPEG file in a Flate stream
    // Puts the prepared image into the writer's box: image, settings and tag.
    void placeInto(ImageCore& box) const;
};

// The number of workers for a setting (0 one per core, 1 none: the one-thread road).
int workerCount(int setting);
// Bytes the decoded pixels of a picture file take, from its header (0 when unknown).
qint64 estimatedPixelBytes(const QString& path);

class PagePipeline {
public:
    // Runs on a worker with that worker's box (settings already applied) and scratch box.
    using Prepare = std::function<void(ImageCore& box, ImageCore& scratch, int row, PreparedPage& out)>;
    using Estimate = std::function<qint64(int row)>;

    PagePipeline(int rowCount, int workers, qint64 budgetBytes, const BoxSettings& first, const BoxSettings& later,
                 Estimate estimate, Prepare prepare);
    ~PagePipeline();
    PagePipeline(const PagePipeline&) = delete;
    PagePipeline& operator=(const PagePipeline&) = delete;

    // The prepared row (0-based); rows are taken once each, in increasing order. Releases the rows before.
    // Called on the window's thread, it handles the pending events other than user input while it waits.
    PreparedPage take(int row);
    int lookahead() const { return m_lookahead; }
    // The most bytes ever reserved at once.
    qint64 highWater() const;

private:
    void work();

    const int m_rows;
    const int m_lookahead;
    const qint64 m_budget;
    const BoxSettings m_first, m_later;
    Estimate m_estimate;
    Prepare m_prepare;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stop = false;
    int m_nextClaim = 0;
    int m_nextAdmit = 0;
    int m_taken = 0;  // rows before this one are released
    qint64 m_used = 0;
    qint64 m_highWater = 0;
    std::vector<qint64> m_reserved;
    std::vector<std::optional<PreparedPage>> m_done;
    std::vector<std::thread> m_threads;
};

}  // namespace pagerun
