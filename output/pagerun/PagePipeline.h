#pragma once
// The bounded page pipeline of the basket runs: rows are loaded, replayed and encoded ahead of the writer
// as jobs of the program's work pool (core/WorkPool), each on an imaging core and scratch box of its own;
// the window's thread takes the prepared pages strictly in row order and does all the writing itself.
//
// What callers may rely on:
// - At most `workers` rows are prepared at once, all within lookahead() rows of the next row to take. Rows
//   start in row order, each once what it is estimated to hold fits the budget; they finish in any order,
//   and the writer takes them in row order.
// - The budget counts what is held now: a running row its estimate (decoded pixels, and a progressive
//   JPEG's coefficients), a finished row what its prepared page holds (pixels and encoded bytes), which
//   replaces its estimate the moment its job ends (and whenever prepare reports what the row holds while
//   it runs). A row is always started when nothing is counted, so a page bigger than the budget runs alone
//   instead of waiting for ever.
// - A taken row stays counted until a later row is taken (the writer is done with it). Destroying the
//   pipeline drops the pages in flight and waits for the jobs that run.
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
    std::shared_ptr<const PreparedPdfPage> pdf;            // the page made for a PDF, when prepare made it
    std::shared_ptr<const PreparedTiffPage> tiff;          // the page's TIFF strips, when prepare coded them
    std::shared_ptr<const RecognisedText> text;            // the words on the page, when the run recognises text
    QString textError;                                     // why the recogniser failed on the page, "" when it did not
    std::shared_ptr<const DeflatedJpegPage> deflatedJpeg;  // a searchable page's JPEG file in a Flate stream
    // Puts the prepared image into the writer's box: image, settings and tag.
    void placeInto(ImageCore& box) const;
    // The bytes the page holds: its pixels and what was encoded of it.
    qint64 heldBytes() const;
    // Set while prepare runs: tells the pipeline what the row holds now (once a page is decoded, say),
    // which replaces what was counted for it, so that other rows start as soon as memory is free.
    std::function<void(qint64 bytes)> holding;
    // What the row's boxes hold now, told to the pipeline. A JPEG not decoded yet keeps its estimate: its
    // decode (or lossless turn) is still to come.
    // extra: what the row holds besides the boxes (a copy made for a step, say).
    void holdsNow(const ImageState& box, const ImageState* scratch = nullptr, qint64 extra = 0) const
    {
        if (holding && !box.isPendingJpeg())
            holding(box.heldBytes() + (scratch ? scratch->heldBytes() : 0) + extra);
    }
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
    // The most bytes ever counted at once.
    qint64 highWater() const;
    // The most rows ever prepared at once.
    int mostRunning() const;

private:
    enum class Row : uint8_t { Waiting, Running, Done, Released };
    struct Boxes {
        ImageCore box, scratch;
    };
    // Picks the rows to start now and marks them running (the lock held).
    std::vector<int> admit();
    int pick();
    qint64 estimateOf(int row);
    // What row is counted for from now on (the lock held).
    void count(int row, qint64 bytes);
    void launch(const std::vector<int>& rows);
    void prepareRow(int row);
    void rowHolds(int row, qint64 bytes);

    const int m_rows;
    const int m_workers;
    const int m_lookahead;
    const qint64 m_budget;
    const BoxSettings m_first, m_later;
    Estimate m_estimate;
    Prepare m_prepare;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stop = false;
    int m_taken = 0;  // rows before this one are released
    int m_running = 0;
    int m_posted = 0;  // jobs handed to the pool that have not ended
    int m_mostRunning = 0;
    qint64 m_used = 0;
    qint64 m_highWater = 0;
    std::vector<Row> m_state;
    std::vector<qint64> m_estimates;  // -1 until asked
    std::vector<qint64> m_reserved;
    std::vector<std::optional<PreparedPage>> m_done;
    std::vector<std::unique_ptr<Boxes>> m_freeBoxes;
};

}  // namespace pagerun
