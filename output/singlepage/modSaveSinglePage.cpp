#include "output/singlepage/modSaveSinglePage.h"
#include "core/ErrorTrap.h"
#include "foundation/files/FileHelpers.h"
#include "core/Globals.h"
#include "platform/imagebox/control/ImageCore.h"
#include "core/Interaction.h"
#include "foundation/settings/Settings.h"
#include "core/VbError.h"
#include "metadata/xiff/modMetadataXiff.h"
#include "output/naming/modSaveBatch.h"
#include "output/pagerun/PageText.h"
#include "output/pagerun/PipelineStart.h"
#include "output/pagerun/RowPage.h"
#include "output/pagerun/WorkerRow.h"
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>
#include <memory>

namespace {

// The folder a row's file goes to, ending in "/". Under "source folder" a page split out of a multipage
// file goes beside that file (its "Path"), not into the temporary folder of its page file.
QString rowFolder(const BasketEntry& row, const SaveSingleSettingsRecord& s)
{
    QString folder;
    if (s.OptionDestinationFolder == 1) {
        folder = s.DestinationFolderPath.trimmed();
        return fncAddBackslash(folder);
    }
    const QString& origin = row.source.isEmpty() ? row.loadPath : row.source;
    folder = fncGetFolderPath(origin);
    return fncAddBackslash(folder);
}

// The first problem that forbids the run, as a message; "" when it may start.
QString startProblem(const std::vector<BasketEntry>& rows, const SaveSingleSettingsRecord& s)
{
    if (s.OptionDestinationFolder == 1 && s.DestinationFolderPath.trimmed().isEmpty())
        return QStringLiteral("No output folder is chosen!\nPlease choose the folder for the output files.");
    QSet<QString> seen;
    for (const BasketEntry& row : rows) {
        const QString folder = rowFolder(row, s);
        if (seen.contains(folder))
            continue;
        seen.insert(folder);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return QStringLiteral("The output folder \"%1\" does not exist!\nNo file was written.")
                .arg(fncStripTrailingSlash(folder));
    }
    if (s.OptionNaming == 2)
        return fncNamingCounterProblem(s.GenericIdentityToken, int(rows.size()));
    return {};
}

struct RunState {
    const SaveSingleSettingsRecord& s;
    const QString ext;
    QSet<QString> protectedPaths;  // the basket's files and what this run wrote
    QStringList* written;
    pagerun::RunText text;  // the searchable text of PDF pages, when asked for
};

void finishRow(const BasketEntry& row, int16_t i, ImageCore& box, RunState& st, ErrorTrap& t);

// Steps 3 to 13 of one row; false when the row was skipped.
bool writeRow(const BasketEntry& row, int16_t i, const TaskReplay& tasks, ImageCore& box, QImage* picTiff, RunState& st,
              bool forceLoadPic, ErrorTrap& t)
{
    const SaveSingleSettingsRecord& s = st.s;
    t.step(23);
    box.ImgClear();
    t.step(24);
    t.step(25);
    if (!pagerun::loadPage(box, row.loadPath, forceLoadPic))
        return false;
    if (picTiff && (forceLoadPic || !pagerun::isDirectLoadExtension(fncGetExtension(row.loadPath).toLower())))
        *picTiff = box.ImgBitmapHandle();
    t.step(26);
    box.Tag = QStringLiteral("%1x%2").arg(box.ImgWidth()).arg(box.ImgHeight());
    t.step(27);
    if (s.ProcessEditingList == 1 && tasks)
        tasks(box);
    st.text.recogniseHere(box, row.title);
    finishRow(row, i, box, st, t);
    return true;
}

// Steps 8 to 13 of one row, on the box that holds its loaded and replayed page.
void finishRow(const BasketEntry& row, int16_t i, ImageCore& box, RunState& st, ErrorTrap& t)
{
    const SaveSingleSettingsRecord& s = st.s;
    const bool tiff = s.FileType == 0;
    const QString folder = rowFolder(row, s);
    t.step(28);
    pagerun::applyPageFormat(box, pagerun::pageFormatOf(s));
    t.step(29);
    if (tiff && s.ImportEXIF == 1 && !s.EXIFFile.trimmed().isEmpty() && fncFileExists(s.EXIFFile))
        subLoadEXIFFile(s.EXIFFile, box);
    t.step(30);
    box.ImgExifSet(QStringLiteral("Software"), pagerun::softwareStamp());
    t.step(31);
    if (tiff && s.ImportIPTC == 1 && !s.IPTCFile.trimmed().isEmpty() && fncFileExists(s.IPTCFile))
        box.ImgIptcLoadFromFile(s.IPTCFile);
    t.step(32);
    QString prefix, suffix;
    int32_t counter = 0;
    if (s.OptionNaming == 1) {
        prefix = fncRetrieveNamingString(box, s.Prefix, row.loadPath, st.ext);
        suffix = fncRetrieveNamingString(box, s.Suffix, row.loadPath, st.ext);
    } else if (s.OptionNaming == 2) {
        counter = fncNamingCounter(s.GenericIdentityToken, i);
    }
    QString name = folder + fncAssemblePageFileName(s, row.title, prefix, suffix, counter, st.ext);
    t.step(33);
    const auto isProtected = [&](const QString& p) {
        return st.protectedPaths.contains(pagerun::comparablePath(p)) || QFileInfo(p).isDir();
    };
    // Every protected file exists on disk, so the copy name's own existence test also avoids them.
    if (isProtected(name))
        name = pagerun::fncNewFileCopyName(name);
    if (!QFileInfo::exists(name) || s.Overwrite == 1) {
        box.ImgSaveFile(name);
        st.protectedPaths.insert(pagerun::comparablePath(name));
        if (st.written)
            st.written->append(name);
    }
    box.usePageText(nullptr);  // the words were this row's only
}

// One row on the window's thread, the one-thread road: the control failing on it (a file it cannot
// read) sends the row once through LoadPic.
void writeRowWithFallback(const BasketEntry& row, int16_t i, const TaskReplay& tasks, ImageCore& box, QImage* picTiff,
                          RunState& st, bool fallbackUsed, ErrorTrap& t)
{
    const auto attempt = [&] { writeRow(row, i, tasks, box, picTiff, st, fallbackUsed, t); };
    if (pagerun::failedForLoadPic(fallbackUsed, attempt))
        attempt();
}

// The page pipeline of a run, when it runs: workers do steps 3 to 7 of the rows the control loads
// itself; everything that writes stays here.
std::unique_ptr<pagerun::PagePipeline> startPipeline(const std::vector<BasketEntry>& rows, const TaskReplay& tasks,
                                                     const ImageCore& workBox, const SaveSingleSettingsRecord& s,
                                                     const PipelineSettingsRecord& pipeline,
                                                     const pagerun::RunText& text)
{
    pagerun::PipelineStart start;
    for (const BasketEntry& row : rows)
        start.paths << row.loadPath;
    start.writerBox = &workBox;
    start.replay = s.ProcessEditingList == 1 && tasks ? &tasks : nullptr;
    const bool pdf = s.FileType != 0;
    start.jpegsStayUndecoded = pdf && s.colorFormat == 0;
    text.countIn(start, pipeline);
    return pagerun::startPagePipeline(pipeline, start,
                                      [paths = start.paths, pdf, format = pagerun::pageFormatOf(s),
                                       text](ImageCore& box, ImageCore& scratch, int row,
                                             const std::vector<TaskRecord>* records, pagerun::PreparedPage& out) {
                                          const QString& file = paths.at(row);
                                          if (!pagerun::isDirectLoadExtension(fncGetExtension(file).toLower())) {
                                              // LoadPic's decoders stay on the window's thread.
                                              out.onWindowThread = true;
                                              return;
                                          }
                                          out.failedStep = 25;
                                          if (!pagerun::loadPage(box, file, false))
                                              return;
                                          out.loaded = true;
                                          out.failedStep = 26;
                                          box.Tag = QStringLiteral("%1x%2").arg(box.ImgWidth()).arg(box.ImgHeight());
                                          out.failedStep = 27;
                                          pagerun::finishLoadedRow(box, scratch, records, text, pdf, format, out);
                                      });
}

}  // namespace

namespace {
// A row a worker prepared, finished here with the outcome of the one-thread road: its error at its step,
// its replay's reports, and the one LoadPic try of a row the control fails on.
void placePrepared(pagerun::PreparedPage page, const BasketEntry& row, int16_t i, const TaskReplay& tasks,
                   ImageCore& workBox, QImage* picTiff, RunState& st, ErrorTrap& t)
{
    const pagerun::BoxSettings before = pagerun::captureSettings(workBox);
    if (page.onWindowThread || page.before != before) {
        writeRowWithFallback(row, i, tasks, workBox, picTiff, st, false, t);
        return;
    }
    if (page.error) {
        t.step(page.failedStep);
        passOverErrors({vb::errUnexpected}, [&] { std::rethrow_exception(page.error); });
        writeRowWithFallback(row, i, tasks, workBox, picTiff, st, true, t);
        return;
    }
    if (!page.loaded)
        return;
    t.step(27);
    for (const ReplayReport& r : page.reports)
        r.deliver();
    page.placeInto(workBox);
    st.text.place(workBox, page, row.title);
    if (passOverErrors({vb::errUnexpected}, [&] {
            const pagerun::PreparedInUse prepared(workBox, page);
            finishRow(row, i, workBox, st, t);
        })) {
        pagerun::applySettings(workBox, before);
        writeRowWithFallback(row, i, tasks, workBox, picTiff, st, true, t);
    }
}
}  // namespace

bool fncSaveSinglePage(const std::vector<BasketEntry>& rows, const TaskReplay& tasks, ImageCore& workBox,
                       ProgressSink& progress, QImage* picTiff, const SaveSingleSettingsRecord& settings,
                       const PipelineSettingsRecord& pipeline, QStringList* written)
{
    if (rows.empty())
        return true;
    return runTrapped(QStringLiteral("fncSaveSinglePage"), false, [&](ErrorTrap& t) {
        t.step(1);
        const QString problem = startProblem(rows, settings);
        if (!problem.isEmpty()) {
            MsgBox(problem, vbmsg::vbExclamation);
            return false;
        }
        t.step(2);
        pagerun::applyPageFormat(workBox, pagerun::pageFormatOf(settings));
        RunState st{settings,
                    settings.FileType == 0 ? QStringLiteral("tif") : QStringLiteral("pdf"),
                    {},
                    written,
                    pagerun::RunText(settings.Ocr, settings.FileType != 0)};
        for (const BasketEntry& row : rows) {
            st.protectedPaths.insert(pagerun::comparablePath(row.loadPath));
            if (!row.source.isEmpty())
                st.protectedPaths.insert(pagerun::comparablePath(row.source));
        }
        pagerun::RowRun run(progress, int(rows.size()));
        std::unique_ptr<pagerun::PagePipeline> pipe = startPipeline(rows, tasks, workBox, settings, pipeline, st.text);
        // A stopped run does not wait for the recognition of the pages in flight.
        const auto stopText = qScopeGuard([&] { st.text.stop(); });
        for (int idx = 0; idx < int(rows.size()); ++idx) {
            const int16_t i = int16_t(idx + 1);
            const BasketEntry& row = rows[size_t(idx)];
            t.step(21);
            if (st.text)
                progress.setMessage(pageocr::progressText(row.title));
            if (!run.nextRow())
                break;
            if (pipe)
                placePrepared(pipe->take(idx), row, i, tasks, workBox, picTiff, st, t);
            else
                writeRowWithFallback(row, i, tasks, workBox, picTiff, st, false, t);
            t.step(34);
            run.rowDone(i);
        }
        return true;
    });
}
