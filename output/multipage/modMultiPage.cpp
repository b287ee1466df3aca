#include "output/multipage/modMultiPage.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "core/Interaction.h"
#include "core/OutsideFile.h"
#include "core/VbError.h"
#include "foundation/files/FileHelpers.h"
#include "output/pagerun/PipelineStart.h"
#include "output/pagerun/PageText.h"
#include "output/pagerun/RowPage.h"
#include "output/pagerun/WorkerRow.h"
#include "platform/imagebox/control/ImageCore.h"
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace multipage {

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

namespace {
using pagerun::PageFormat;

// One row: loaded, replayed and handed to place(). On 0x8000FFFF the row is loaded again through
// LoadPic, once per run (recovered tells); any other error, or one after the recovery, goes up.
// Returns false when the row was skipped.
template <class Place>
bool runRow(ImageCore& work, const QString& file, const TaskReplay& tasks, const SaveSettingsRecord& options,
            const pagerun::RunText& text, bool& recovered, Place&& place, bool viaLoadPic = false)
{
    bool placed = false;
    const auto attempt = [&] {
        placed = false;
        if (!pagerun::loadPage(work, file, viaLoadPic))
            return;
        if (options.ProcessEditingList == 1 && tasks)
            tasks(work);
        pagerun::applyPageFormat(work, pagerun::pageFormatOf(options));
        text.recogniseHere(work, fncGetFileName(file));
        place();
        placed = true;
    };
    if (pagerun::failedForLoadPic(recovered, attempt)) {
        viaLoadPic = true;
        attempt();
    }
    return placed;
}

// The rows of one run, in row order: prepared by the page pipeline's workers when it runs, placed here on
// the window's thread with the same outcome, messages and recovery as the one-thread road (runRow), which
// also takes every row a worker cannot do the same way.
class Rows {
public:
    Rows(const QStringList& pages, const TaskReplay& tasks, ImageCore& work, const SaveSettingsRecord& options,
         bool pdf, const PipelineSettingsRecord& pipeline)
        : m_pages(pages), m_tasks(tasks), m_work(work), m_options(options), m_text(options.Ocr, pdf)
    {
        const bool replay = options.ProcessEditingList == 1 && tasks;
        pagerun::PipelineStart start;
        start.paths = pages;
        start.writerBox = &work;
        start.replay = replay ? &tasks : nullptr;
        start.jpegsStayUndecoded = pdf && options.colorFormat == 0;
        m_text.countIn(start, pipeline);
        m_pipe = pagerun::startPagePipeline(pipeline, start,
                                            [pages, pdf, format = pagerun::pageFormatOf(options), text = m_text](
                                                ImageCore& box, ImageCore& scratch, int row,
                                                const std::vector<TaskRecord>* records, pagerun::PreparedPage& out) {
                                                const QString& file = pages.at(row);
                                                if (!pagerun::isDirectLoadExtension(fncGetExtension(file).toLower())) {
                                                    // LoadPic's decoders stay on the window's thread.
                                                    out.onWindowThread = true;
                                                    return;
                                                }
                                                if (!pagerun::loadPage(box, file, false))
                                                    return;
                                                out.loaded = true;
                                                pagerun::finishLoadedRow(box, scratch, records, text, pdf, format, out);
                                            });
    }

    // Row i (1-based) loaded, replayed and handed to place(); false when it was skipped.
    template <class Place> bool run(int i, bool& recovered, Place&& place)
    {
        const QString& file = m_pages.at(i - 1);
        if (!m_pipe)
            return runRow(m_work, file, m_tasks, m_options, m_text, recovered, place);
        pagerun::PreparedPage page = m_pipe->take(i - 1);
        const pagerun::BoxSettings before = pagerun::captureSettings(m_work);
        if (page.onWindowThread || page.before != before)
            return runRow(m_work, file, m_tasks, m_options, m_text, recovered, place);
        if (page.error) {
            pagerun::failedForLoadPic(recovered, [&] { std::rethrow_exception(page.error); });
            return runRow(m_work, file, m_tasks, m_options, m_text, recovered, place, true);
        }
        if (!page.loaded)
            return false;
        for (const ReplayReport& r : page.reports)
            r.deliver();
        page.placeInto(m_work);
        const bool failed = pagerun::failedForLoadPic(recovered, [&] {
            const pagerun::PreparedInUse prepared(m_work, page);
            pagerun::applyPageFormat(m_work, pagerun::pageFormatOf(m_options));
            m_text.place(m_work, page, fncGetFileName(file));
            place();
        });
        if (!failed)
            return true;
        pagerun::applySettings(m_work, before);
        return runRow(m_work, file, m_tasks, m_options, m_text, recovered, place, true);
    }
    // True when the run adds searchable text to its pages.
    bool recognisesText() const { return bool(m_text); }

    ~Rows() { stop(); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    // Drops the pages in flight (a cancel or the end of the run); their recognition ends at once.
    void stop()
    {
        m_text.stop();
        m_pipe.reset();
    }
    qint64 highWater() const { return m_pipe ? m_pipe->highWater() : 0; }
    int mostRunning() const { return m_pipe ? m_pipe->mostRunning() : 0; }

private:
    const QStringList& m_pages;
    const TaskReplay& m_tasks;
    ImageCore& m_work;
    const SaveSettingsRecord& m_options;
    const pagerun::RunText m_text;
    std::unique_ptr<pagerun::PagePipeline> m_pipe;
};

void rowStarted(ProgressSink& progress, const QString& file, bool recognising)
{
    const QString name = fncGetFileName(file);
    TrappingString = QStringLiteral("File - '") + name + QLatin1Char('\'');
    progress.setMessage(recognising ? pageocr::progressText(name) : name);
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
                            const PipelineSettingsRecord& pipeline, MultiPageOutcome* outcome)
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
        // A PDF is written beside its target as the pages come, so the save at the end only ends it.
        if (kind != 0)
            work.ImgPdfStartDocument(path);
        pagerun::applyPageFormat(work, pagerun::pageFormatOf(options));
        work.ImgPageIndex = 1;
        const int rows = int(pages.size());
        progress.setRange(rows);
        progress.setValue(0);
        progress.setBarVisible(true);
        int added = 0;
        bool cancelled = false;
        {
            LongOperation run;
            Rows source(pages, tasks, work, options, kind != 0, pipeline);
            for (int i = 1; i <= rows; ++i) {
                const QString& file = pages.at(i - 1);
                rowStarted(progress, file, source.recognisesText());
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
            done.pipelineHighWater = source.highWater();
            done.pipelineMostRunning = source.mostRunning();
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
        MsgBox(withSystemReason(saveFailureMessage(), std::current_exception()), vbmsg::vbCritical);
        return false;
    }
}

bool fncAppendToMultiPageFile(const QStringList& pages, const TaskReplay& tasks, ImageCore& work,
                              ProgressSink& progress, const QString& path, const SaveSettingsRecord& options,
                              const PipelineSettingsRecord& pipeline, MultiPageOutcome* outcome)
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
            target = pagerun::fncNewFileCopyName(path);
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
            pagerun::applyPageFormat(work, pagerun::pageFormatOf(options));
            const int rows = int(pages.size());
            progress.setRange(rows);
            progress.setValue(0);
            progress.setBarVisible(true);
            LongOperation run;
            Rows source(pages, tasks, work, options, !isTiff, pipeline);
            int inserted = 0;
            for (int i = 1; i <= rows; ++i) {
                const QString& file = pages.at(i - 1);
                rowStarted(progress, file, source.recognisesText());
                if (run.yieldAndCheckCancel()) {
                    done.cancelled = true;
                    break;
                }
                const bool placed = source.run(i, recovered, [&] {
                    // At the beginning the pages go first in basket order: the position counts the
                    // pages inserted so far, not the row number, so a skipped row leaves no gap.
                    const int position = options.AppendMode == 0 ? inserted + 1 : 0;
                    if (isTiff) {
                        work.ImgExifSet(QStringLiteral("Software"), pagerun::softwareStamp());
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
        MsgBox(withSystemReason(appendFailureMessage(), std::current_exception()), vbmsg::vbCritical);
        return false;
    }
}
