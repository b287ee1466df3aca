/*
 * Builds stand-alone programs by appending pictures, re-encoded as JPEG, to a copy of a template
 * executable. Each build runs inside runBuild and takes one PayloadWriter through a fixed order:
 * template, entries, options for the slideshow, finish, then the list file. The two basket builds
 * share writeRows, which takes a row's bytes from the pipeline workers when they have them and
 * otherwise converts the row to a temporary file, reads it back and deletes it. Both routes must
 * give identical bytes, so SaveTempJPEG and encodeTempJpegAhead share the extension list and the
 * encoder.
 */
#include "sources/builders/modScreensaver.h"
#include "core/OutsideImageReader.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "core/Interaction.h"
#include "core/TempFolder.h"
#include "core/VbError.h"
#include "platform/imagebox/view/ImgView.h"
#include "output/pagerun/PipelineStart.h"
#include <QBuffer>
#include <memory>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

// Q_INIT_RESOURCE must be expanded outside any namespace, so this wrapper stays at global scope
// instead of joining the helpers below.
static void initPluginResources() { Q_INIT_RESOURCE(plugins); }

payload::PayloadOptions SlideShowPayloadOptions;

namespace {

// Suffixes that go to the imaging control first. The entries are lower case and callers lower the
// file's suffix before the lookup, so "PHOTO.JPG" matches.
const QStringList& directExtensions()
{
    static const QStringList direct = {QStringLiteral("tiff"), QStringLiteral("tif"), QStringLiteral("jpeg"),
                                       QStringLiteral("jpg"),  QStringLiteral("psd"), QStringLiteral("bmp"),
                                       QStringLiteral("pcx"),  QStringLiteral("gif"), QStringLiteral("png")};
    return direct;
}

// Encodes in memory as 24-bit JPEG, with quality held to 1..100 (0 becomes 1, 150 becomes 100). A
// failure gives an empty array, with the reason in error when the caller passed one.
QByteArray encodeJpeg(const QImage& image, int16_t quality, QString* error = nullptr)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter w(&buffer, "jpeg");
    w.setQuality(std::clamp<int>(quality, 1, 100));
    if (!w.write(image.convertToFormat(QImage::Format_RGB888))) {
        if (error)
            *error = w.errorString();
        return {};
    }
    return bytes;
}

// The rows' JPEGs made by the page pipeline's workers ahead of the writer, when the converter can.
class JpegsAhead {
public:
    // Index i means the same row in rows, paths and m_bytes. Without an ahead function no pipeline
    // starts and take() refuses every row.
    JpegsAhead(const QVector<BuilderEntry>& rows, int16_t quality, uint8_t processTasks, const JpegConverter& convert)
    {
        if (!convert.ahead)
            return;
        pagerun::PipelineStart start;
        for (const BuilderEntry& r : rows)
            start.paths << r.path;
        // Sized in full before the workers start, so each job writes only its own element and the
        // vector never reallocates under them. The job shares ownership of the array.
        m_bytes = std::make_shared<std::vector<QByteArray>>(size_t(rows.size()));
        m_pipe = pagerun::startPagePipeline(convert.pipeline, start,
                                            [paths = start.paths, bytes = m_bytes, ahead = convert.ahead, quality,
                                             processTasks](ImageCore&, ImageCore&, int row,
                                                           const std::vector<TaskRecord>*, pagerun::PreparedPage& out) {
                                                if (!QFileInfo::exists(paths.at(row)))
                                                    return;
                                                (*bytes)[size_t(row)] = ahead(paths.at(row), quality, processTasks);
                                                out.loaded = !(*bytes)[size_t(row)].isEmpty();
                                            });
    }
    // The JPEG of row i (0-based) when a worker made it.
    bool take(int i, QByteArray& jpeg)
    {
        if (!m_pipe)
            return false;
        const pagerun::PreparedPage page = m_pipe->take(i);
        if (!page.loaded || page.error)
            return false;
        // The bytes are moved out, so a row's JPEG can be taken only once.
        jpeg = std::move((*m_bytes)[size_t(i)]);
        return true;
    }

private:
    std::shared_ptr<std::vector<QByteArray>> m_bytes;
    std::unique_ptr<pagerun::PagePipeline> m_pipe;
};

const QString kTooLarge = QStringLiteral(
    "The executable would grow beyond 2 GB, more than it can hold.\r\nNothing was written; please build it "
    "from fewer images or at a lower quality.");

QByteArray readWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        vbRaise(vb::errFileNotFound, QStringLiteral("File not found: %1").arg(path));
    // Tested before reading, so an oversized file is never loaded; runBuild turns errOverflow into
    // the kTooLarge message.
    if (f.size() > payload::kMaxFileSize)
        vbRaise(vb::errOverflow);
    const QByteArray bytes = f.readAll();
    if (bytes.size() != f.size())
        vbRaise(vb::errInputPastEndOfFile);
    return bytes;
}

// Writes the list beside the other temporary files, as every build leaves it.
void writeListFile(const QString& name, const QByteArray& list)
{
    QFile f(tempfolder::createExclusive(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(list) != list.size())
        vbRaise(vb::errPathFileAccess);
}

QByteArray pluginBytes(const QString& name)
{
    initPluginResources();
    QFile res(QStringLiteral(":/PLUGINS/") + name);
    if (!res.open(QIODevice::ReadOnly))
        vbRaise(vb::errFileNotFound, QStringLiteral("Resource not found"));
    return res.readAll();
}

// Errors are raised, not reported, and the temporary file belongs to the caller: MkSlideShow
// deletes it when its build ends.
QString extractPlugin(const QString& name)
{
    const QByteArray bytes = pluginBytes(name);
    const QString path = tempfolder::createExclusive(QStringLiteral("plugin.tmp"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        vbRaise(vb::errPathFileAccess);
    return path;
}

// "Yes" to replacing, or no existing file; the old file itself stays until the new one is complete.
bool mayReplace(const QString& outputPath, bool ask, const QString& verb)
{
    if (!ask || !QFileInfo::exists(outputPath))
        return true;
    return MsgBox(QStringLiteral("This File ('") + outputPath
                      + QStringLiteral("') Already Exists!\r\nWould You Like To ") + verb + QStringLiteral(" It?"),
                  vbmsg::vbQuestion | vbmsg::vbYesNo)
           == vbmsg::vbYes;
}

// The loop shared by the two basket writers: one entry per row that converts, one yield and one cancel
// test per row.
void writeRows(payload::PayloadWriter& w, const QVector<BuilderEntry>& rows, int16_t quality, uint8_t processTasks,
               bool slideshow, const JpegConverter& convert, ProgressSink& progress, ErrorTrap& t)
{
    progress.setRange(static_cast<int>(rows.size()));
    progress.setValue(0);
    progress.setBarVisible(true);
    LongOperation op;
    JpegsAhead ahead(rows, quality, processTasks, convert);
    // i counts from 1 because it also numbers the temporary file and the progress value: with
    // SaveTempJPEG, row 12 becomes temp00012.jpg. The row and its worker result sit at i - 1.
    for (int i = 1; i <= rows.size(); ++i) {
        const BuilderEntry& row = rows[i - 1];
        t.step(50);
        progress.setMessage(row.title);
        // Cancel ends only this loop. The callers carry on to finish(), so the program holds the
        // rows added so far.
        if (op.yieldAndCheckCancel())
            break;
        QByteArray made;
        if (ahead.take(i - 1, made)) {
            t.step(52);
            TrappingString = QStringLiteral("Current file - '") + row.path + QLatin1Char('\'');
            w.addEntry(payload::safeEntryName(row.title, slideshow), made);
        } else if (QFileInfo::exists(row.path)) {
            // Reached when no worker made the JPEG. A row whose file is gone, or whose conversion
            // returns an empty path, adds no entry and the loop goes on.
            t.step(51);
            const QString jpeg = convert(row.path, static_cast<int16_t>(i), quality, processTasks);
            if (!jpeg.isEmpty()) {
                t.step(52);
                const QByteArray bytes = readWhole(jpeg);
                TrappingString = QStringLiteral("Current file - '") + row.path + QLatin1Char('\'');
                // The bytes are in memory by now; deleting the file before addEntry means an error
                // there leaves no temporary JPEG behind.
                QFile::remove(jpeg);
                w.addEntry(payload::safeEntryName(row.title, slideshow), bytes);
            }
        }
        progress.setValue(i);
    }
}

// The status window of a basket build: shown from the first status text to the end of the build, also
// when the build fails.
struct StatusShown {
    ProgressSink& progress;
    explicit StatusShown(ProgressSink& p) : progress(p) { progress.setShown(true); }
    ~StatusShown() { progress.setShown(false); }
    StatusShown(const StatusShown&) = delete;
    StatusShown& operator=(const StatusShown&) = delete;
};

// Runs a build; a build too large for the format gets its own message instead of an error report.
template <class F> void runBuild(const QString& routine, F&& body)
{
    // The inner filter stops errOverflow before the trap sees it; other errors go on to
    // runTrappedSub. It covers the whole body, so an oversized template caught by readWhole ends
    // here as well.
    runTrappedSub(routine, [&](ErrorTrap& t) {
        if (passOverErrors({vb::errOverflow}, [&] { body(t); }))
            MsgBox(kTooLarge, vbmsg::vbExclamation);
    });
}

}  // namespace

QString fncGetExtractPluginPath(const QString& name)
{
    TrappingString = QStringLiteral("Extracting plugin '") + name + QStringLiteral("' from resource file");
    return runTrapped(QStringLiteral("fncGetExtractPluginPath"), QString(), [&](ErrorTrap& t) {
        t.step(1);
        return extractPlugin(name);
    });
}

QString SaveTempJPEG(const QString& imagePath, int16_t n, int16_t quality, uint8_t processTasks, const JpegHooks& hooks)
{
    const QStringList& direct = directExtensions();
    const QString name = QStringLiteral("temp000") + QString::number(n) + QStringLiteral(".jpg");
    QString target;
    auto ownLoader = [&](const QString& p) {
        if (hooks.loadPic)
            return hooks.loadPic(p);
        OutsideImageReader r(p);
        r.setDecideFormatFromContent(true);
        return r.read();
    };
    bool viaOwnLoader = !direct.contains(QFileInfo(imagePath).suffix().toLower());
    ErrorTrap trap(QStringLiteral("modScreensaver.SaveTempJPEG"));
    // At most two passes. "scan.tif" first goes through the control; if that raises errUnexpected,
    // viaOwnLoader flips and the second pass uses ownLoader. The flag is never reset, so a second
    // failure is reported and ends the loop.
    for (;;) {
        try {
            trap.step(3);
            QImage image;
            if (!viaOwnLoader) {
                // The imaging control's own load, as the documents use it, so a built program shows a
                // page as a document made from the same basket would.
                ImgView control;
                control.ImgLoadFile(imagePath);
                image = control.pixels();
            } else {
                image = ownLoader(imagePath);
                if (image.isNull())
                    return {};
            }
            image = image.convertToFormat(QImage::Format_RGB888);  // the JPEG is written in 24-bit colour
            trap.step(4);
            if (processTasks == 1 && hooks.replayTasks)
                hooks.replayTasks(image);
            trap.step(5);
            if (image.isNull())
                return {};
            target = tempfolder::createExclusive(name);
            QString error;
            const QByteArray bytes = encodeJpeg(image, quality, &error);
            QFile f(target);
            // errUnexpected is also the code that triggers the retry, so on the control's route a
            // failed encoding or write gets one more pass through ownLoader.
            if (bytes.isEmpty())
                vbRaise(vb::errUnexpected, error);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
                vbRaise(vb::errUnexpected, f.errorString());
            return target;
        } catch (...) {
            int32_t number = 0;
            QString description;
            describeException(std::current_exception(), number, description);
            // Unwinding has closed f, so a partly written file can be removed. Clearing target
            // keeps a failure early in the second pass from acting on the old name.
            if (!target.isEmpty())
                QFile::remove(target);
            target.clear();
            // Files the control cannot open come in once through the program's own loader.
            if (number == vb::errUnexpected && !viaOwnLoader) {
                viaOwnLoader = true;
                continue;
            }
            trap.report(std::current_exception());
            return {};
        }
    }
}

// Repeats SaveTempJPEG's control route: load, RGB888, the same encodeJpeg. A change to one must be
// made in both, or the payload would depend on whether a worker did the row. processTasks 1 rules
// a row out only when a replay hook exists, since without one SaveTempJPEG replays nothing either.
QByteArray encodeTempJpegAhead(const QString& imagePath, int16_t quality, uint8_t processTasks, bool replays)
{
    if ((processTasks == 1 && replays) || !directExtensions().contains(QFileInfo(imagePath).suffix().toLower()))
        return {};
    try {
        ImgView control;
        control.ImgLoadFile(imagePath);
        const QImage image = control.pixels().convertToFormat(QImage::Format_RGB888);
        if (image.isNull())
            return {};
        return encodeJpeg(image, quality);
    } catch (...) {
        return {};  // SaveTempJPEG does the row again and reports what it finds
    }
}

JpegConverter defaultJpegConverter(JpegHooks hooks)
{
    JpegConverter c = [hooks](const QString& p, int16_t n, int16_t q, uint8_t tasks) {
        return SaveTempJPEG(p, n, q, tasks, hooks);
    };
    const bool replays = bool(hooks.replayTasks);
    // Workers get only the flag, not the hooks, so no hook runs on a worker thread.
    c.ahead = [replays](const QString& p, int16_t q, uint8_t tasks) {
        return encodeTempJpegAhead(p, q, tasks, replays);
    };
    return c;
}

void subGenerateScreenSaver(const QString& templatePath, const QString& outputPath, bool ask,
                            const QVector<BuilderEntry>& rows, int16_t quality, uint8_t processTasks,
                            const JpegConverter& convert, ProgressSink& progress)
{
    runBuild(QStringLiteral("modScreensaver.subGenerateScreenSaver"), [&](ErrorTrap& t) {
        t.step(1);
        if (!mayReplace(outputPath, ask, QStringLiteral("Replace")))
            return;
        t.step(2);
        progress.setTitle(QStringLiteral("Loading Template..."));
        progress.setBarVisible(false);
        const StatusShown shown(progress);
        t.step(3);
        payload::PayloadWriter w(outputPath);
        w.writeTemplate(readWhole(templatePath));
        writeRows(w, rows, quality, processTasks, false, convert, progress, t);
        t.step(6);
        progress.setTitle(QStringLiteral("Saving Options..."));
        progress.setBarVisible(false);
        w.finish();
        // Written last: a build that raises earlier leaves no list.
        writeListFile(QStringLiteral("Saver.lst"), w.listText());
    });
}

void subMakeSingleScreensaver(const QString& templatePath, const QString& outputPath, const QString& imagePath,
                              int16_t quality, uint8_t processTasks, bool ask, const JpegConverter& convert)
{
    runBuild(QStringLiteral("subMakeSingleScreensaver"), [&](ErrorTrap& t) {
        t.step(1);
        if (!mayReplace(outputPath, ask, QStringLiteral("Replace")))
            return;
        t.step(2);
        // Conversion comes before the PayloadWriter exists, so a picture that fails leaves the
        // output path alone. The 1 is the file number, giving temp0001.jpg with SaveTempJPEG.
        const QString jpeg = convert(imagePath, 1, quality, processTasks);
        if (jpeg.isEmpty())
            vbRaise(vb::errInvalidPicture);
        // Deletes the temporary JPEG on every way out, including an error raised by readWhole or
        // the writer.
        struct Remove {
            QString p;
            ~Remove() { QFile::remove(p); }
        } removeJpeg{jpeg};
        t.step(3);
        const QByteArray bytes = readWhole(jpeg);
        payload::PayloadWriter w(outputPath);
        w.writeTemplate(readWhole(templatePath));
        w.addEntry(QStringLiteral("Single"), bytes);
        w.finish();
        writeListFile(QStringLiteral("ImageExe.lst"), w.listText());
    });
}

void MkSlideShow(int16_t quality, uint8_t processTasks, const QVector<BuilderEntry>& rows, const JpegConverter& convert,
                 ProgressSink& progress)
{
    runBuild(QStringLiteral("modScreensaver.MkSlideShow"), [&](ErrorTrap& t) {
        t.step(1);
        FileDialogRequest req;
        req.save = true;
        req.title = QStringLiteral("Save Slide As...");
        req.filter = QStringLiteral("Slide (*.exe) | *.exe|All Files (*.*) | *.*");
        req.fileName = QString();
        req.flags = 5;
        QString name;
        // Repeats until the user cancels or settles on a name. After a "No" the dialog opens again
        // with the refused name filled in.
        for (;;) {
            const FileDialogResult answer = dialogfolder::fileDialog(req);
            if (answer.fileName.isEmpty())
                return;
            name = answer.fileName;
            // The suffix is forced before the overwrite question, so the question concerns the
            // file really written: "show" becomes "show.exe", "Show.EXE" stays, "a.txt" becomes
            // "a.txt.exe".
            if (name.right(4).toLower() != QLatin1String(".exe"))
                name += QStringLiteral(".exe");
            if (mayReplace(name, true, QStringLiteral("Overwrite")))
                break;
            req.fileName = name;
        }
        t.step(2);
        progress.setTitle(QStringLiteral("Loading plugin..."));
        progress.setBarVisible(false);
        const StatusShown shown(progress);
        t.step(3);
        const QString templatePath = extractPlugin(QStringLiteral("SLIDESHOW"));
        // Declared before w, so the extracted template is deleted after the writer is gone,
        // whether the build succeeds or raises.
        struct Remove {
            QString p;
            ~Remove() { QFile::remove(p); }
        } removePlugin{templatePath};
        payload::PayloadWriter w(name);
        w.writeTemplate(readWhole(templatePath));
        writeRows(w, rows, quality, processTasks, true, convert, progress, t);
        t.step(6);
        progress.setTitle(QStringLiteral("Saving Options..."));
        progress.setBarVisible(false);
        // The global is read only here, after the rows, so it must be filled before the call and
        // stay unchanged while writeRows yields.
        w.addOptions(SlideShowPayloadOptions);
        w.finish();
        writeListFile(QStringLiteral("SlideShow.lst"), w.listText());
    });
}
