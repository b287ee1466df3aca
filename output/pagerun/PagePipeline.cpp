/*
 * Prepares rows on pool threads and hands them to one taker in row order, within a limit on
 * workers, look-ahead and bytes. admit() chooses rows and marks them running under m_lock,
 * launch() posts them after the lock is released, and prepareRow() fills a page, stores it in
 * m_done and wakes take(). Whenever bytes or a worker become free (a row taken, finished, or
 * reporting what it holds), admit() runs again, so no separate scheduler thread is needed.
 * m_posted counts the jobs that may still touch the object, and the destructor waits for it to
 * reach zero.
 */
#include "output/pagerun/PagePipeline.h"
#include "core/OutsideImageReader.h"
#include "core/WorkPool.h"
#include "platform/sandbox/CameraFormats.h"
#include "platform/sandbox/DecoderSandbox.h"
#include "foundation/imaging/LoadPic.h"
#include "platform/imagebox/documents/JpegInfo.h"
#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <algorithm>

namespace pagerun {

// BoxSettings, this function and applySettings() must list the same fields; a setting missing from
// one of them is not carried over to the writer's box.
BoxSettings captureSettings(const ImageCore& box)
{
    BoxSettings s;
    s.backColor = box.ImgBackColor;
    s.rotateResample = box.ImgRotateResample;
    s.mergeTransparent = box.ImgMergeTransparent;
    s.mergeTransparentColor = box.ImgMergeTransparentColor;
    s.mergeTransparency = box.ImgMergeTransparency;
    s.mergePlacement = box.ImgMergePlacement;
    s.mergeX = box.ImgMergeX;
    s.mergeY = box.ImgMergeY;
    s.fontName = box.ImgFont.Name;
    s.fontSize = box.ImgFont.Size;
    s.fontBold = box.ImgFont.Bold;
    s.fontItalic = box.ImgFont.Italic;
    s.fontUnderline = box.ImgFont.Underline;
    s.textAngle = box.ImgTextAngle;
    s.textAlignment = box.ImgTextAlignment;
    s.textColor = box.ImgTextColor;
    s.textBackColor = box.ImgTextBackColor;
    s.textTransparent = box.ImgTextTransparent;
    s.textAntiAlias = box.ImgTextAntiAlias;
    s.useSelection = box.ImgUseSelection;
    s.boxSize = box.boxSize();
    s.fit = box.ImgFitToView();
    s.pageIndex = box.ImgPageIndex;
    return s;
}

void applySettings(ImageCore& box, const BoxSettings& s)
{
    box.ImgBackColor = s.backColor;
    box.ImgRotateResample = s.rotateResample;
    box.ImgMergeTransparent = s.mergeTransparent;
    box.ImgMergeTransparentColor = s.mergeTransparentColor;
    box.ImgMergeTransparency = s.mergeTransparency;
    box.ImgMergePlacement = s.mergePlacement;
    box.ImgMergeX = s.mergeX;
    box.ImgMergeY = s.mergeY;
    box.ImgFont.Name = s.fontName;
    box.ImgFont.Size = s.fontSize;
    box.ImgFont.Bold = s.fontBold;
    box.ImgFont.Italic = s.fontItalic;
    box.ImgFont.Underline = s.fontUnderline;
    box.ImgTextAngle = s.textAngle;
    box.ImgTextAlignment = s.textAlignment;
    box.ImgTextColor = s.textColor;
    box.ImgTextBackColor = s.textBackColor;
    box.ImgTextTransparent = s.textTransparent;
    box.ImgTextAntiAlias = s.textAntiAlias;
    box.ImgUseSelection = s.useSelection;
    // Size and fit are set through calls rather than plain fields, so they are made only when the
    // value differs.
    if (box.boxSize() != s.boxSize)
        box.resizeBox(s.boxSize);
    if (box.ImgFitToView() != s.fit)
        box.ImgFitToView(s.fit);
    box.ImgPageIndex = s.pageIndex;
}

void PreparedPage::placeInto(ImageCore& box) const
{
    // Assigns only the ImageState part of the box, by copy, so the page stays whole.
    // imageChanged() comes last, when image, settings and tag are all in place.
    static_cast<ImageState&>(box) = image;
    applySettings(box, after);
    box.Tag = tag;
    box.imageChanged();
}

qint64 PreparedPage::heldBytes() const
{
    qint64 n = image.heldBytes() + qint64(loadedPicture.sizeInBytes());
    if (pdf)
        n += pdf->encoded.bytes.size();
    if (tiff)
        for (const QByteArray& b : tiff->encoded.blocks)
            n += b.size();
    if (deflatedJpeg)
        n += deflatedJpeg->encoded.bytes.size();
    if (text)
        n += qint64(text->wordCount()) * 96;  // a word's letters, box and line
    return n;
}

int workerCount(int setting)
{
    // With 8 compute threads, a setting of 12 gives 8, and so does 0 or a negative one.
    const int pool = workpool::computeThreads();
    if (setting > 0)
        return std::min<int>(setting, pool);
    return pool;
}

qint64 estimatedPixelBytes(const QString& path)
{
    JpegInfo jpeg;
    // A 4000 by 3000 JPEG counts 48,000,000 bytes. A progressive one adds its coefficients, which
    // a decoder has to keep until the last scan is read.
    if (jpeginfo::read(path, jpeg))
        return qint64(jpeg.width) * jpeg.height * 4 + (jpeg.progressive ? jpeg.coefficientBytes : 0);
    // A phone or camera photo's size comes from the decoder process (it reads the file's boxes or headers).
    const QSize s = cameraformats::roadOfFile(path) != cameraformats::Road::none ? sandbox::cameraPictureSize(path)
                                                                                 : OutsideImageReader(path).size();
    return s.isValid() ? qint64(s.width()) * s.height() * 4 : 0;
}

// Members are initialised in the order of their declaration, so m_rows and m_workers must stay
// declared before the members computed from them. Three workers look 12 rows ahead; a single one
// still looks 4 ahead.
PagePipeline::PagePipeline(int rowCount, int workers, qint64 budgetBytes, const BoxSettings& first,
                           const BoxSettings& later, Estimate estimate, Prepare prepare)
    : m_rows(std::max(rowCount, 0)), m_workers(std::max(1, std::min(workers, workpool::computeThreads()))),
      m_lookahead(std::max(4, 4 * m_workers)), m_budget(std::max<qint64>(budgetBytes, 1)), m_first(first),
      m_later(later), m_estimate(std::move(estimate)), m_prepare(std::move(prepare)),
      m_state(size_t(m_rows), Row::Waiting), m_estimates(size_t(m_rows), -1), m_reserved(size_t(m_rows), 0),
      m_done(size_t(m_rows))
{
    // Pages are freed on other threads than those that made them.
    imaging::mapImageBuffers();
    std::vector<int> start;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        start = admit();
    }
    // Jobs can run before the constructor returns, so launching comes after everything they use is
    // set up.
    launch(start);
}

PagePipeline::~PagePipeline()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // From here admit() starts nothing more. Jobs that already run finish their row; the others
    // leave at the test of m_stop.
    m_stop = true;
    // A job the pool has not started yet still reads this object when it starts (and ends at once).
    m_changed.wait(lock, [&] { return m_posted == 0; });
}

qint64 PagePipeline::highWater() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_highWater;
}

int PagePipeline::mostRunning() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_mostRunning;
}

// Asks for a row's estimate once and remembers it. The callback runs with m_lock held, so it must
// not call into the pipeline, not even highWater().
qint64 PagePipeline::estimateOf(int row)
{
    qint64& e = m_estimates[size_t(row)];
    if (e < 0) {
        // Set before the call, so an estimate that throws counts as 0 and is not asked for again.
        e = 0;
        try {
            e = std::max<qint64>(m_estimate ? m_estimate(row) : 0, 0);
        } catch (...) {
        }
    }
    return e;
}

// Replaces the row's share of m_used instead of adding to it: a row estimated at 48 MB that ends
// up holding 2 MB lowers the total by 46 MB.
void PagePipeline::count(int row, qint64 bytes)
{
    m_used += bytes - m_reserved[size_t(row)];
    m_reserved[size_t(row)] = bytes;
    m_highWater = std::max(m_highWater, m_used);
}

int PagePipeline::pick()
{
    // Rows start in row order: a later row started while the next does not fit would hold the room that
    // one needs, and the writer needs the next one first (measured: a large page kept waiting behind
    // small ones until the writer waited for it made a run of camera pages half as fast again).
    const int end = std::min(m_rows, m_taken + m_lookahead);
    int next = m_taken;
    while (next < end && m_state[size_t(next)] != Row::Waiting)
        ++next;
    if (next >= end)
        return -1;
    // With a budget of 100 MB and 60 MB used, a next row of 50 MB waits, and so do the smaller
    // rows behind it. When nothing is counted the row starts whatever its size.
    if (m_used == 0 || m_used + estimateOf(next) <= m_budget)
        return next;
    return -1;
}

std::vector<int> PagePipeline::admit()
{
    std::vector<int> start;
    while (!m_stop && m_running < m_workers) {
        const int row = pick();
        if (row < 0)
            break;
        // Marked and counted at once, so the next pick() in this loop moves on to the following
        // row and sees the room already gone.
        m_state[size_t(row)] = Row::Running;
        count(row, estimateOf(row));
        ++m_running;
        m_mostRunning = std::max(m_mostRunning, m_running);
        start.push_back(row);
    }
    // Counted before the jobs are posted, so the destructor also waits for those the pool has not
    // begun.
    m_posted += int(start.size());
    return start;
}

// Called without m_lock, because taking it is the first thing each job does.
void PagePipeline::launch(const std::vector<int>& rows)
{
    for (const int row : rows)
        workpool::post([this, row] { prepareRow(row); });
}

PreparedPage PagePipeline::take(int row)
{
    std::vector<int> start;
    std::unique_lock<std::mutex> lock(m_lock);
    // Taking row 5 after row 4 releases row 4 here, which is when its bytes leave the budget. Rows
    // that were jumped over are released in the same way.
    for (; m_taken < row; ++m_taken) {
        count(m_taken, 0);
        m_done[size_t(m_taken)].reset();
        // A running row cannot be stopped. It stays Running with nothing counted, and prepareRow()
        // drops its page on finding it before m_taken.
        if (m_state[size_t(m_taken)] != Row::Running)
            m_state[size_t(m_taken)] = Row::Released;
    }
    start = admit();
    if (!start.empty()) {
        lock.unlock();
        launch(start);
        lock.lock();
    }
    const auto ready = [&] { return m_done[size_t(row)].has_value(); };
    // On the window's thread the wait lets the windows repaint (no user input: the writer's own yield
    // handles Cancel), so a slow page never leaves the main window unpainted.
    const QCoreApplication* app = QCoreApplication::instance();
    const bool windowThread = app && QThread::currentThread() == app->thread();
    // wait_for returns false after 40 ms without the page. The lock is let go while events are
    // handled, so that workers can store their pages meanwhile.
    while (!m_changed.wait_for(lock, std::chrono::milliseconds(40), ready)) {
        if (!windowThread)
            continue;
        lock.unlock();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        lock.lock();
    }
    // An error of the row travels inside the page and is not raised here; the caller has to look
    // at page.error.
    PreparedPage page = std::move(*m_done[size_t(row)]);
    m_done[size_t(row)].reset();
    // The page stays counted while the writer works on it, until a later row is taken.
    m_state[size_t(row)] = Row::Released;
    return page;
}

void PagePipeline::rowHolds(int row, qint64 bytes)
{
    std::vector<int> start;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // A report for a row the writer has passed is ignored, or it would count bytes that nobody
        // releases again.
        if (m_state[size_t(row)] != Row::Running || row < m_taken)
            return;
        count(row, std::max<qint64>(bytes, 0));
        start = admit();
    }
    launch(start);
}

void PagePipeline::prepareRow(int row)
{
    std::unique_ptr<Boxes> boxes;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_stop) {
            --m_running;
            --m_posted;
            m_changed.notify_all();
            return;
        }
        // A pair of boxes returns to the list under the same lock that lowers m_running, so there
        // are never more pairs than workers.
        if (!m_freeBoxes.empty()) {
            boxes = std::move(m_freeBoxes.back());
            m_freeBoxes.pop_back();
        }
    }
    if (!boxes)
        boxes = std::make_unique<Boxes>();
    ImageCore& box = boxes->box;
    PreparedPage page;
    // Each row starts from fixed settings, not from what the row before left, since that one may
    // still be running on another thread.
    page.before = row == 0 ? m_first : m_later;
    page.holding = [this, row](qint64 bytes) { rowHolds(row, bytes); };
    try {
        // The box may have served another row, so its image and settings are reset before prepare
        // sees it.
        box.ImgClear();
        applySettings(box, page.before);
        m_prepare(box, boxes->scratch, row, page);
        page.after = captureSettings(box);
        // Image and tag are copied out before the ImgClear() below empties the box for its next
        // row.
        page.image = static_cast<const ImageState&>(box);
        page.tag = box.Tag;
    } catch (...) {
        page.error = std::current_exception();
    }
    // The callback points at this pipeline, and the page may outlive it in the writer's hands.
    page.holding = nullptr;
    box.ImgClear();
    boxes->scratch.ImgClear();
    const qint64 held = page.heldBytes();
    std::vector<int> start;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_freeBoxes.push_back(std::move(boxes));
        --m_running;
        // Both tests are needed: a row the writer has skipped is still marked Running.
        if (m_state[size_t(row)] == Row::Running && row >= m_taken) {
            // The estimate gives way to what the finished page holds.
            count(row, held);
            m_state[size_t(row)] = Row::Done;
            m_done[size_t(row)] = std::move(page);
        } else {
            count(row, 0);
            m_state[size_t(row)] = Row::Released;
        }
        start = admit();
    }
    m_changed.notify_all();
    launch(start);
    // The last step: after this the destructor may run.
    const std::lock_guard<std::mutex> guard(m_lock);
    // Notified with the lock held, so the waiting destructor cannot return and destroy m_changed
    // before this call is over.
    --m_posted;
    m_changed.notify_all();
}

}  // namespace pagerun
