#include "output/singlepage/modSaveSinglePage.h"
#include "foundation/errors/ErrorReport.h"
#include "core/ErrorTrap.h"
#include "foundation/files/FileHelpers.h"
#include "core/Globals.h"
#include "platform/imagebox/core/ImageCore.h"
#include "core/Interaction.h"
#include "foundation/settings/Settings.h"
#include "core/VbError.h"
#include "output/singlepagedialog/frmSaveSinglePage.h"
#include "foundation/forms/frmStatus.h"
#include "metadata/xiff/modMetadataXiff.h"
#include "output/naming/modSaveBatch.h"
#include <QFileInfo>
#include <QSet>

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
};

// Steps 3 to 13 of one row; false when the row was skipped.
bool writeRow(const BasketEntry& row, int16_t i, const TaskReplay& tasks, ImageCore& box, QImage* picTiff,
              RunState& st, bool forceLoadPic, ErrorTrap& t)
{
    const SaveSingleSettingsRecord& s = st.s;
    const bool tiff = s.FileType == 0;
    t.step(23);
    box.ImgClear();
    t.step(24);
    const QString folder = rowFolder(row, s);
    t.step(25);
    if (!multipage::loadPage(box, row.loadPath, forceLoadPic))
        return false;
    if (picTiff && (forceLoadPic || !multipage::isDirectLoadExtension(fncGetExtension(row.loadPath).toLower())))
        *picTiff = box.ImgBitmapHandle();
    t.step(26);
    box.Tag = QStringLiteral("%1x%2").arg(box.ImgWidth()).arg(box.ImgHeight());
    t.step(27);
    if (s.ProcessEditingList == 1 && tasks)
        tasks(box);
    t.step(28);
    box.ImgColorFormat = s.colorFormat;
    box.ImgTiffCompression = s.compression;
    t.step(29);
    if (tiff && s.ImportEXIF == 1 && !s.EXIFFile.trimmed().isEmpty() && fncFileExists(s.EXIFFile))
        subLoadEXIFFile(s.EXIFFile, box);
    t.step(30);
    box.ImgExifSet(QStringLiteral("Software"), QString::fromLatin1(kAppTitle));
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
        name = multipage::fncNewFileCopyName(name);
    if (!QFileInfo::exists(name) || s.Overwrite == 1) {
        box.ImgSaveFile(name);
        st.protectedPaths.insert(pagerun::comparablePath(name));
        if (st.written)
            st.written->append(name);
    }
    return true;
}

}  // namespace

bool fncSaveSinglePage(const std::vector<BasketEntry>& rows, const TaskReplay& tasks, ImageCore& workBox,
                       ProgressSink& progress, QImage* picTiff, const SaveSingleSettingsRecord& settings,
                       QStringList* written)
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
        workBox.ImgColorFormat = settings.colorFormat;
        workBox.ImgTiffCompression = settings.compression;
        RunState st{settings, settings.FileType == 0 ? QStringLiteral("tif") : QStringLiteral("pdf"), {}, written};
        for (const BasketEntry& row : rows) {
            st.protectedPaths.insert(pagerun::comparablePath(row.loadPath));
            if (!row.source.isEmpty())
                st.protectedPaths.insert(pagerun::comparablePath(row.source));
        }
        pagerun::RowRun run(progress, int(rows.size()));
        for (int idx = 0; idx < int(rows.size()); ++idx) {
            const int16_t i = int16_t(idx + 1);
            t.step(21);
            if (!run.nextRow())
                break;
            // The control failing on a row (a file it cannot read) sends that row once through LoadPic.
            bool fallbackUsed = false;
            for (;;) {
                try {
                    writeRow(rows[size_t(idx)], i, tasks, workBox, picTiff, st, fallbackUsed, t);
                    break;
                } catch (const VbError& e) {
                    if (e.number() != vb::errUnexpected || fallbackUsed)
                        throw;
                    fallbackUsed = true;
                }
            }
            t.step(34);
            run.rowDone(i);
        }
        return true;
    });
}

void subSaveAsSinglePage(QWidget* owner, const std::vector<BasketEntry>& rows, const TaskReplay& tasks,
                         ImageCore& workBox, QImage* picTiff, QStringList* written)
{
    runTrappedSub(QStringLiteral("FrmMain.subSaveAsSinglePage"), [&](ErrorTrap& t) {
        t.step(1);
        TrappingString = QStringLiteral("Saving a new Single file");
        t.step(2);
        if (rows.empty())
            return;
        t.step(3);
        {
            frmSaveSinglePage dialog(owner);
            ui().execModal(dialog);
        }
        t.step(4);
        if (SaveSingleSettings.save) {
            frmStatus status(owner);
            status.show();
            fncSaveSinglePage(rows, tasks, workBox, status, picTiff, SaveSingleSettings, written);
            SaveSingleSettings.save = false;
        }
    });
}
