#include "output/multipage/modMultiPage.h"
#include "core/OutsideFile.h"
#include "foundation/files/FileHelpers.h"
#include <QFile>
#include "core/Globals.h"
#include "platform/imagebox/control/ImageCore.h"
#include "core/Interaction.h"
#include "foundation/imaging/LoadPic.h"
#include "core/VbError.h"
#include "output/pagerun/PagePipeline.h"
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <memory>

namespace multipage {

bool isDirectLoadExtension(const QString& lowerExt)
{
    static const QStringList direct{QStringLiteral("tiff"), QStringLiteral("tif"), QStringLiteral("jpeg"),
                                    QStringLiteral("jpg"), QStringLiteral("psd"), QStringLiteral("bmp"),
                                    QStringLiteral("pcx"), QStringLiteral("gif"), QStringLiteral("png")};
    return direct.contains(lowerExt);
}

bool loadPage(ImageCore& box, const QString& loadPath, bool viaLoadPic)
{
    if (!viaLoadPic && isDirectLoadExtension(fncGetExtension(loadPath).toLower())) {
        box.ImgLoadFile(loadPath);
        return true;
    }
    const QImage picture = LoadPic(loadPath, 0, -1, -1, 0xFFFFFF);
    if (picture.isNull())
        return false;
    box.ImgBitmapHandle(picture);
    return true;
}

QString fncNewFileCopyName(const QString& path)
{
    const QString stem = fncGetPathWithoutExtension(path);
    const QString ext = fncGetExtension(path).toLower();
    QString name = stem + QStringLiteral("_new.") + ext;
    // A bounded number of draws: a folder that holds every numbered name is not worth hanging over.
    for (int tries = 0; QFileInfo::exists(name); ++tries) {
        if (tries > 100000)
            vbRaise(vb::errFileAlreadyExists, name);
        const int n = int(QRandomGenerator::global()->generateDouble() * 9999);
        name = stem + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + ext;
    }
    return name;
}

QString saveFailureMessage()
{
    return QStringLiteral("Error while saving to the selected file format!\n"
                          "Either the file structure/format is not supported, or some source file is corrupt.\n"
                          "Please try with another file");
}

QString appendFailureMessage()
{
    return QStringLiteral("Error while appending to the selected file!\n"
                          "Either the file structure/format is not supported, or the file itself is corrupt.\n"
                          "Please try with another file");
}

QString softwareStamp() { return QStringLiteral("Velmora Tessivo"); }

namespace {
void applyOptions(ImageCore& work, const SaveSettingsRecord& options)
{
    work.ImgColorFormat = options.colorFormat;
    work.ImgTiffCompression = options.compression;
}

// One row: loaded, replayed and handed to place(). On 0x8000FFFF the row is loaded again through
// LoadPic, once per run (recovered tells); any other error, or one after the recovery, goes up.
// Returns false when the row was skipped.
template <class Place>
bool runRow(ImageCore& work, const QString& file, const TaskReplay& tasks, const SaveSettingsRecord& options,
            bool& recovered, Place&& place, bool viaLoadPic = false)
{
    for (;;) {
        try {
            if (!loadPage(work, file, viaLoadPic))
                return false;
            if (options.ProcessEditingList == 1 && tasks)
                tasks(work);
            applyOptions(work, options);
            place();
            return true;
        } catch (const VbError& e) {
            if (e.number() != vb::errUnexpected || recovered)
                throw;
            recovered = true;
            viaLoadPic = true;
        }
    }
}

// The rows of one run, in row order: prepared by the page pipeline's workers when it runs, placed here on
// the window's thread with the same outcome, messages and recovery as the one-thread road (runRow), which
// also takes every row a worker cannot do the same way.
class Rows {
public:
    Rows(const QStringList& pages, const TaskReplay& tasks, ImageCore& work, const SaveSettingsRecord& options,
         bool pdf, bool newDocument, const PipelineSettingsRecord& pipeline)
        : m_pages(pages), m_tasks(tasks), m_work(work), m_options(options)
    {
        const bool replay = options.ProcessEditingList == 1 && tasks;
        const int workers = pagerun::workerCount(pipeline.Workers);
        if (workers <= 1 || pages.size() < 2 || (replay && !tasks.records()))
            return;
        const pagerun::BoxSettings first = pagerun::captureSettings(work);
        pagerun::BoxSettings later = first;
        if (replay) {
            // What one replay leaves on a box: the settings every row after the first starts from.
            ImageCore prime, primeScratch;
            pagerun::applySettings(prime, first);
            QImage dot(8, 8, QImage::Format_RGB32);
            dot.fill(Qt::white);
            prime.ImgBitmapHandle(dot);
            (void)subProcessPagesOffThread(*tasks.records(), prime, primeScratch);
            later = pagerun::captureSettings(prime);
        }
        // The workers replay a copy taken now: the window's list may change while the run yields.
        const std::shared_ptr<const std::vector<TaskRecord>> records =
            replay ? std::make_shared<const std::vector<TaskRecord>>(*tasks.records()) : nullptr;
        const qint64 budget = qint64(std::max<int32_t>(pipeline.MemoryBudgetMB, 1)) * 1024 * 1024;
        m_pipe = std::make_unique<pagerun::PagePipeline>(
            int(pages.size()), workers, budget, first, later,
            [pages](int row) { return pagerun::estimatedPixelBytes(pages.at(row)); },
            [pages, records, pdf, colorFormat = options.colorFormat, newDocument](ImageCore& box, ImageCore& scratch,
                                                                                   int row, pagerun::PreparedPage& out) {
                const QString& file = pages.at(row);
                if (!isDirectLoadExtension(fncGetExtension(file).toLower())) {
                    out.onWindowThread = true;  // LoadPic's decoders stay on the window's thread
                    return;
                }
                if (!loadPage(box, file, false))
                    return;
                out.loaded = true;
                if (records)
                    out.reports = subProcessPagesOffThread(*records, box, scratch);
                // Decoding is the work to spread; an untouched JPEG going into a PDF as it is needs none.
                if (!(pdf && colorFormat == 0 && !box.untouchedJpegSource().isEmpty()))
                    (void)box.pixels();
                // A new PDF's pages are encoded here too; the writer's add takes the bytes as they are.
                if (pdf && newDocument) {
                    const int32_t keep = box.ImgColorFormat;
                    box.ImgColorFormat = colorFormat;
                    out.pdf = box.ImgPdfPreparePage();
                    box.ImgColorFormat = keep;
                }
            });
    }

    // Row i (1-based) loaded, replayed and handed to place(); false when it was skipped.
    template <class Place>
    bool run(int i, bool& recovered, Place&& place)
    {
        const QString& file = m_pages.at(i - 1);
        if (!m_pipe)
            return runRow(m_work, file, m_tasks, m_options, recovered, place);
        pagerun::PreparedPage page = m_pipe->take(i - 1);
        const pagerun::BoxSettings before = pagerun::captureSettings(m_work);
        if (page.onWindowThread || page.before != before)
            return runRow(m_work, file, m_tasks, m_options, recovered, place);
        if (page.error) {
            try {
                std::rethrow_exception(page.error);
            } catch (const VbError& e) {
                if (e.number() != vb::errUnexpected || recovered)
                    throw;
            }
            recovered = true;
            return runRow(m_work, file, m_tasks, m_options, recovered, place, true);
        }
        if (!page.loaded)
            return false;
        for (const ReplayReport& r : page.reports)
            r.deliver();
        page.placeInto(m_work);
        m_work.usePreparedPdfPage(page.pdf);
        try {
            applyOptions(m_work, m_options);
            place();
            m_work.usePreparedPdfPage(nullptr);
            return true;
        } catch (const VbError& e) {
            m_work.usePreparedPdfPage(nullptr);
            if (e.number() != vb::errUnexpected || recovered)
                throw;
        }
        recovered = true;
        pagerun::applySettings(m_work, before);
        return runRow(m_work, file, m_tasks, m_options, recovered, place, true);
    }

    // Drops the pages in flight (a cancel or the end of the run).
    void stop() { m_pipe.reset(); }
    qint64 highWater() const { return m_pipe ? m_pipe->highWater() : 0; }

private:
    const QStringList& m_pages;
    const TaskReplay& m_tasks;
    ImageCore& m_work;
    const SaveSettingsRecord& m_options;
    std::unique_ptr<pagerun::PagePipeline> m_pipe;
};

void rowStarted(ProgressSink& progress, const QString& file)
{
    const QString name = fncGetFileName(file);
    TrappingString = QStringLiteral("File - '") + name + QLatin1Char('\'');
    progress.setMessage(name);
}

bool sameSizeCopy(const QString& from, const QString& copy)
{
    const QFileInfo a(from), b(copy);
    return a.isFile() && b.isFile() && a.size() == b.size();
}
}  // namespace
}  // namespace multipage

using namespace multipage;

bool fncSaveToMultiPageFile(uint8_t kind, const QStringList& pages, const TaskReplay& tasks, ImageCore& work,
                            const QString& path, ProgressSink& progress, const SaveSettingsRecord& options,
                            MultiPageOutcome* outcome, const PipelineSettingsRecord& pipeline)
{
    MultiPageOutcome done;
    done.basketPages = int(pages.size());
    done.document = path;
    TrappingString = QStringLiteral("Saving to multipage file '") + path + QLatin1Char('\'');
    if (pages.isEmpty())
        return true;
    bool recovered = false;
    try {
        // Pages left in the collection by an earlier failed run must not join this document.
        work.ImgClearDocument();
        applyOptions(work, options);
        work.ImgPageIndex = 1;
        const int rows = int(pages.size());
        progress.setRange(rows);
        progress.setValue(0);
        progress.setBarVisible(true);
        int added = 0;
        bool cancelled = false;
        {
            LongOperation run;
            Rows source(pages, tasks, work, options, kind != 0, true, pipeline);
            for (int i = 1; i <= rows; ++i) {
                const QString& file = pages.at(i - 1);
                rowStarted(progress, file);
                if (run.yieldAndCheckCancel()) {
                    cancelled = true;
                    break;
                }
                const bool placed = source.run(i, recovered, [&] {
                    if (kind == 0)
                        work.ImgTiffAddPage(i);
                    else
                        work.ImgPdfAddPage(i);
                });
                added += placed ? 1 : 0;
                progress.setValue(i);
            }
        }
        done.pagesPlaced = added;
        done.cancelled = cancelled;
        if (outcome)
            *outcome = done;
        // Cancelled before the first page: nothing to write, and a previous file stays as it was.
        if (!(cancelled && added == 0)) {
            if (kind == 0)
                work.ImgTiffSaveDocument(path);
            else
                work.ImgPdfSaveDocument(path);
        }
        work.ImgClearDocument();
        progress.setBarVisible(false);
        return true;
    } catch (...) {
        // The document is written beside the target and renamed only when complete, so a failure has
        // nothing at the chosen path to delete.
        work.ImgClearDocument();
        progress.setBarVisible(false);
        if (recovered)
            throw;
        MsgBox(saveFailureMessage(), vbmsg::vbCritical);
        return false;
    }
}

bool fncAppendToMultiPageFile(const QStringList& pages, const TaskReplay& tasks, ImageCore& work,
                              ProgressSink& progress, const QString& path, const SaveSettingsRecord& options,
                              MultiPageOutcome* outcome, const PipelineSettingsRecord& pipeline)
{
    MultiPageOutcome done;
    done.basketPages = int(pages.size());
    TrappingString = QStringLiteral("Saving to multipage file '") + path + QLatin1Char('\'');
    const QString ext = fncGetExtension(path).toLower();
    const bool isTiff = ext == u"tif" || ext == u"tiff";
    QString copyMade;
    bool recovered = false;
    try {
        if (!isTiff && ext != u"pdf")
            vbRaise(vb::errBadFileNameOrNumber, QStringLiteral("Not a TIFF or PDF file: ") + path);
        if (!outsidefile::isRegularWithin(path, kMaxInsertTargetBytes))
            vbRaise(vb::errPathFileAccess, QStringLiteral("Not a regular file: ") + path);
        QString target = path;
        if (options.OutputMode == 1) {
            target = fncNewFileCopyName(path);
            subCopyFileSafe(path, target);
            if (!sameSizeCopy(path, target)) {
                QFile::remove(target);
                vbRaise(vb::errPathFileAccess, QStringLiteral("Could not copy ") + path);
            }
            copyMade = target;
        }
        done.document = target;
        if (!pages.isEmpty()) {
            work.ImgClear();
            applyOptions(work, options);
            const int rows = int(pages.size());
            progress.setRange(rows);
            progress.setValue(0);
            progress.setBarVisible(true);
            LongOperation run;
            Rows source(pages, tasks, work, options, !isTiff, false, pipeline);
            int inserted = 0;
            for (int i = 1; i <= rows; ++i) {
                const QString& file = pages.at(i - 1);
                rowStarted(progress, file);
                if (run.yieldAndCheckCancel()) {
                    done.cancelled = true;
                    break;
                }
                const bool placed = source.run(i, recovered, [&] {
                    // At the beginning the pages go first in basket order: the position counts the
                    // pages inserted so far, not the row number, so a skipped row leaves no gap.
                    const int position = options.AppendMode == 0 ? inserted + 1 : 0;
                    if (isTiff) {
                        work.ImgExifSet(QStringLiteral("Software"), softwareStamp());
                        work.ImgTiffAppendToFile(target, target, position);
                    } else {
                        work.ImgPdfAppendToFile(target, target, position);
                    }
                });
                inserted += placed ? 1 : 0;
                done.pagesPlaced = inserted;
                progress.setValue(i);
            }
            progress.setBarVisible(false);
        }
        if (outcome)
            *outcome = done;
        work.ImgClearDocument();
        return true;
    } catch (...) {
        // In place, the target keeps the pages inserted before the failure; a copy of this run goes.
        progress.setBarVisible(false);
        work.ImgClearDocument();
        if (!copyMade.isEmpty())
            QFile::remove(copyMade);
        if (recovered)
            throw;
        MsgBox(appendFailureMessage(), vbmsg::vbCritical);
        return false;
    }
}
