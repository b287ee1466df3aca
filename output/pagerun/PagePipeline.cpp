#include "output/pagerun/PagePipeline.h"
#include "foundation/imaging/EmbeddedThumbnail.h"
#include "foundation/imaging/LoadPic.h"
#include "platform/imagebox/documents/JpegInfo.h"
#include <QCoreApplication>
#include <QImageReader>
#include <QThread>
#include <chrono>
#include <algorithm>

namespace pagerun {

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
    if (box.boxSize() != s.boxSize)
        box.resizeBox(s.boxSize);
    if (box.ImgFitToView() != s.fit)
        box.ImgFitToView(s.fit);
    box.ImgPageIndex = s.pageIndex;
}

void PreparedPage::placeInto(ImageCore& box) const
{
    static_cast<ImageState&>(box) = image;
    applySettings(box, after);
    box.Tag = tag;
    box.imageChanged();
}

int workerCount(int setting)
{
    if (setting > 0)
        return std::min(setting, 64);
    const unsigned cores = std::thread::hardware_concurrency();
    return int(std::clamp(cores, 1u, 64u));
}

qint64 estimatedPixelBytes(const QString& path)
{
    JpegInfo jpeg;
    if (jpeginfo::read(path, jpeg)) {
        // A progressive JPEG holds every coefficient while it decodes, besides the decoded pixels.
        const QSize s(jpeg.width, jpeg.height);
        const qint64 coefficients =
            thumbnails::isProgressiveJpeg(path) ? thumbnails::progressiveDecodeBytes(s, jpeg.components) : 0;
        return qint64(s.width()) * s.height() * 4 + coefficients;
    }
    QImageReader reader(path);
    const QSize s = reader.size();
    return s.isValid() ? qint64(s.width()) * s.height() * 4 : 0;
}

PagePipeline::PagePipeline(int rowCount, int workers, qint64 budgetBytes, const BoxSettings& first,
                           const BoxSettings& later, Estimate estimate, Prepare prepare)
    : m_rows(rowCount), m_lookahead(std::max(2, 2 * workers)), m_budget(std::max<qint64>(budgetBytes, 1)),
      m_first(first), m_later(later), m_estimate(std::move(estimate)), m_prepare(std::move(prepare)),
      m_reserved(size_t(std::max(rowCount, 0)), 0), m_done(size_t(std::max(rowCount, 0)))
{
    // Pages are freed on other threads than those that made them.
    imaging::mapImageBuffers();
    const int n = std::max(1, std::min(workers, rowCount));
    for (int i = 0; i < n; ++i)
        m_threads.emplace_back([this] { work(); });
}

PagePipeline::~PagePipeline()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

qint64 PagePipeline::highWater() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_highWater;
}

PreparedPage PagePipeline::take(int row)
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (; m_taken < row; ++m_taken) {
        m_used -= m_reserved[size_t(m_taken)];
        m_reserved[size_t(m_taken)] = 0;
        m_done[size_t(m_taken)].reset();
    }
    m_changed.notify_all();
    const auto ready = [&] { return m_done[size_t(row)].has_value(); };
    // On the window's thread the wait lets the windows repaint (no user input: the writer's own yield
    // handles Cancel), so a slow page never leaves the main window unpainted.
    const QCoreApplication* app = QCoreApplication::instance();
    const bool windowThread = app && QThread::currentThread() == app->thread();
    while (!m_changed.wait_for(lock, std::chrono::milliseconds(40), ready)) {
        if (!windowThread)
            continue;
        lock.unlock();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        lock.lock();
    }
    PreparedPage page = std::move(*m_done[size_t(row)]);
    m_done[size_t(row)].reset();
    return page;
}

void PagePipeline::work()
{
    ImageCore box;
    ImageCore scratch;
    for (;;) {
        int row = 0;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            if (m_stop || m_nextClaim >= m_rows)
                return;
            row = m_nextClaim++;
        }
        qint64 estimate = 0;
        try {
            estimate = std::max<qint64>(m_estimate ? m_estimate(row) : 0, 0);
        } catch (...) {
        }
        {
            // Admitted in row order, so an earlier row never waits for the budget of a later one.
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait(lock, [&] {
                return m_stop
                       || (m_nextAdmit == row && row < m_taken + m_lookahead
                           && (m_used == 0 || m_used + estimate <= m_budget));
            });
            if (m_stop)
                return;
            ++m_nextAdmit;
            m_reserved[size_t(row)] = estimate;
            m_used += estimate;
            m_highWater = std::max(m_highWater, m_used);
        }
        m_changed.notify_all();

        PreparedPage page;
        page.before = row == 0 ? m_first : m_later;
        try {
            box.ImgClear();
            applySettings(box, page.before);
            m_prepare(box, scratch, row, page);
            page.after = captureSettings(box);
            page.image = static_cast<const ImageState&>(box);
            page.tag = box.Tag;
        } catch (...) {
            page.error = std::current_exception();
        }
        box.ImgClear();
        // A JPEG left pending (its bytes go into a PDF as they are) is counted as if decoded.
        const QSize size = page.image.imageSize();
        const qint64 real = page.image.hasImage() ? qint64(size.width()) * size.height() * 4 : 0;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            if (real > m_reserved[size_t(row)] && row >= m_taken) {
                m_used += real - m_reserved[size_t(row)];
                m_reserved[size_t(row)] = real;
                m_highWater = std::max(m_highWater, m_used);
            }
            if (row >= m_taken)
                m_done[size_t(row)] = std::move(page);
        }
        m_changed.notify_all();
    }
}

}  // namespace pagerun
