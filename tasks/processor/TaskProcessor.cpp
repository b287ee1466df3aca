/*
 * Applies recorded tasks row by row to one image box, using a second box to stretch masks. The
 * windowed, off-thread and single-record entry points each build a Replayer and hand rows to
 * replayRow, which trims the parameters and lets run choose the task. The work is cut into steps
 * for runStep, which skips past two kinds of error and turns any other into a report and an
 * EndReplay that the entry points catch. Settings stay on the box between steps and rows, so a
 * property has to be set before the call that uses it.
 */
#include "tasks/processor/TaskProcessor.h"
#include "tasks/frames/BorderPictures.h"
#include "core/Conversions.h"
#include "core/ErrorTrap.h"
#include "tasks/frames/FramePlacement.h"
#include "core/Globals.h"
#include "platform/imagebox/control/ImageCore.h"
#include "core/LongOperation.h"
#include "tasks/record/TaskValues.h"
#include "core/Twips.h"
#include "core/VbError.h"
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <sys/stat.h>

TaskSelection::~TaskSelection() = default;

namespace {
const QString kRoutine = QStringLiteral("subProcessPages");

// Thrown by a step whose error ends the replay (after it was reported).
struct EndReplay {};

// Set while a replay runs off the window's thread: reports are kept here for the window's thread, and
// the trap text (one global of the window's thread) is left alone.
thread_local std::vector<ReplayReport>* t_offThreadReports = nullptr;

void setTrap(const QString& text)
{
    if (!t_offThreadReports)
        TrappingString = text;
}

bool isSkippable(int32_t number) { return number == vb::errTypeMismatch || number == vb::errUnexpected; }

// Runs one step. Returns false when the step failed with a skippable error (it then had no effect on
// what follows); reports and ends the replay on any other error.
template <class F> bool runStep(int32_t line, F&& body)
{
    try {
        body();
        return true;
    } catch (...) {
        int32_t number = 0;
        QString description;
        describeException(std::current_exception(), number, description);
        // A skipped step leaves out the rest of its body, and the caller decides what false means.
        // Steps that only set a property usually ignore it and keep the box's earlier value, while
        // crop and frame return when a value they depend on could not be read.
        if (isSkippable(number))
            return false;
        // Off the window's thread the report waits in the vector until deliver() passes it to the
        // global handler.
        if (t_offThreadReports)
            t_offThreadReports->push_back({description, number, line, kRoutine});
        else
            reportToGlobalErrorHandler(description, number, line, kRoutine);
        throw EndReplay{};
    }
}

// The colour the shadow's canvas growth takes, the program's default back colour.
constexpr uint32_t kShadowBackColor = 0xFFFFFF;

int32_t toLong(const QString& t) { return conv::toLong(t); }
int16_t toInteger(const QString& t) { return conv::toInteger(t); }
uint8_t toByte(const QString& t) { return conv::toByte(t); }
bool toTruth(const QString& t) { return conv::toBoolean(t); }
// Callers add or negate in 64 bits, so the sum cannot wrap before conv::toLong narrows it:
// 2147483647 + 1 arrives there as 2147483648, not as a negative number.
int32_t sum32(int64_t v) { return conv::toLong(double(v)); }

bool isRegularFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat st {};
    const QByteArray native = path.toLocal8Bit();
    // stat follows symbolic links, so a link to a regular file passes, while a missing file or a
    // directory does not.
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The mask stretched to the last page size, kept while pages keep that size (one per thread: workers
// replay on their own boxes).
struct MaskCache {
    int preset = -1;
    QSize size;
    QImage stretched;
};
MaskCache& maskCache()
{
    static thread_local MaskCache c;
    return c;
}

// Values of one replay that live from row to row.
struct ReplayState {
    // These start at 0 for each Replayer. A text row whose placement is neither 9 nor 0 to 8 draws
    // at the coordinates left by the text row before it.
    int32_t textX = 0;
    int32_t textY = 0;
    uint8_t orientation = 0;
    int16_t placement = 0;
    QString text;
};

class Replayer {
public:
    Replayer(ImageCore& work, ImageCore& scratchBox) : box(work), scratch(scratchBox) {}

    void run(int16_t id, const TaskParams& p, const TaskParams& raw)
    {
        // P counts from 1 and gives trimmed text, while raw is indexed from 0 and keeps its
        // spaces: raw[3] is the untrimmed form of P(4).
        auto P = [&p](int n) -> const QString& { return p[size_t(n - 1)]; };
        // Gives each step the number that a report carries as its line: step 2 of id 5 is 502.
        const int base = id * 100;
        switch (id) {
        // Only the exact text 0 selects direction 0; any other text, even an empty one, selects 1.
        case taskid::Flip: runStep(base + 1, [&] { box.ImgFlip(P(1) == QLatin1String("0") ? 0 : 1); }); break;
        case taskid::Rotate:
            runStep(base + 1, [&] { box.ImgBackColor = uint32_t(toLong(P(3))); });
            runStep(base + 2, [&] { box.ImgRotateResample = toTruth(P(1)); });
            runStep(base + 3, [&] { box.ImgRotate(float(toInteger(P(2)))); });
            break;
        case taskid::Resize:
            runStep(base + 1, [&] {
                if (toTruth(P(1))) {
                    // "Retain Ratio" recorded: the page fits inside the box with its own proportions; a
                    // record without it (baskets saved before) keeps the exact size.
                    QSize size(toLong(P(2)), toLong(P(3)));
                    // The empty test comes first, so a record without this parameter never reaches
                    // toTruth and keeps the recorded size.
                    if (!P(4).isEmpty() && toTruth(P(4)))
                        size = fncFitInside(QSize(box.ImgWidth(), box.ImgHeight()), size);
                    box.ImgResizePixels(size.width(), size.height());
                } else
                    box.ImgScale(float(toInteger(P(2))));
            });
            break;
        case taskid::Blur: runStep(base + 1, [&] { box.ImgBlur(toLong(P(1))); }); break;
        case taskid::Contrast:
            runStep(base + 1, [&] { box.ImgContrast(toLong(P(1)), toTruth(P(2)), toTruth(P(3)), toTruth(P(4))); });
            break;
        case taskid::Brightness:
            runStep(base + 1, [&] { box.ImgBrightness(toLong(P(1)), toTruth(P(2)), toTruth(P(3)), toTruth(P(4))); });
            break;
        case taskid::Sharpen: runStep(base + 1, [&] { box.ImgSharpen(toLong(P(1))); }); break;
        case taskid::Crop: crop(P); break;
        case taskid::Watermark: watermark(P, raw); break;
        case taskid::Text: drawText(P, raw); break;
        case taskid::Negative: runStep(base + 1, [&] { box.ImgNegative(); }); break;
        case taskid::Canvas:
            runStep(base + 1, [&] { box.ImgBackColor = uint32_t(toLong(P(1))); });
            runStep(base + 2, [&] {
                // The four values are margins added outside the image. With 10 on the left and 20
                // on the right, an image 100 wide is cropped from -10 to 120, which enlarges the
                // canvas.
                const int32_t l = toLong(P(2)), t = toLong(P(3)), r = toLong(P(4)), b = toLong(P(5));
                box.ImgCropRect(sum32(-int64_t(l)), sum32(-int64_t(t)), sum32(int64_t(box.ImgWidth()) + r),
                                sum32(int64_t(box.ImgHeight()) + b));
            });
            break;
        case taskid::Frame: frame(P); break;
        case taskid::Mask: mask(P); break;
        case taskid::Shadow:
            // The shadow sets every merge setting it draws with (a white canvas under its soft pieces, no
            // keyed colour), so what earlier steps left on the box changes nothing: Preview equals output.
            runStep(base + 1, [&] {
                box.ImgMergeTransparency = 0;
                box.ImgMergeTransparent = false;
                box.ImgBackColor = kShadowBackColor;
            });
            runStep(base + 2, [&] {
                // Shadows use the upper half of the frame presets: P(1) from 0 to 7 becomes 8 to
                // 15, and 8 would give 16, for which subApplyImageFrame raises 9. The canvas flag
                // 1 makes the canvas grow before the pieces are laid.
                const int16_t preset = conv::toInteger(double(toInteger(P(1))) + 8);
                subApplyImageFrame(box, preset, 1, false);
            });
            break;
        default: break;
        }
    }

    ReplayState state;

private:
    template <class Param> void crop(Param P)
    {
        runStep(801, [&] { setTrap(QStringLiteral("Reading Crop task - '") + P(1) + QStringLiteral("'")); });
        bool keyIn = false;
        // The first parameter chooses the kind of crop: true cuts a marked region, false cuts by
        // coordinates. If it cannot be read, the page stays uncropped.
        if (!runStep(802, [&] { keyIn = toTruth(P(1)); }))
            return;
        if (keyIn) {
            // A region left from an earlier page must never be cut: the task marks its own or ends.
            box.ImgClearSelection();
            bool ellipse = false;
            if (!runStep(803, [&] { ellipse = toInteger(P(2)) != 0; }))
                return;
            bool marked = false;
            if (ellipse) {
                // A colour that cannot be read does not stop the crop; the ellipse is still marked
                // and the box keeps its earlier back colour.
                runStep(804, [&] { box.ImgBackColor = uint32_t(toLong(P(7))); });
                marked =
                    runStep(805, [&] { box.ImgSelectEllipse(toLong(P(3)), toLong(P(4)), toLong(P(5)), toLong(P(6))); });
            } else {
                marked = runStep(
                    806, [&] { box.ImgSelectRectangle(toLong(P(3)), toLong(P(4)), toLong(P(5)), toLong(P(6))); });
            }
            if (!marked)
                return;
            runStep(807, [&] { box.ImgUseSelection = true; });
            runStep(808, [&] { box.ImgCropToSelection(); });
            return;
        }
        // With both sizes present, P(2) to P(5) are positions in the preview's view and need
        // scaling; without them they are passed on as image coordinates.
        if (!P(6).isEmpty() && !P(7).isEmpty()) {
            // The recorded size is the preview box's, in the units of the window that held it.
            runStep(811, [&] {
                // Width and height are separate steps, each keeping the other dimension, so one
                // unreadable size does not discard the other. Both come before ImgFitToView
                // because the view size read later has to match the view in which the region was
                // drawn.
                const int w = int(conv::roundHalfEven(twips::toPixelsF(float(toLong(P(6))))));
                box.resizeBox(QSize(w, box.boxSize().height()));
            });
            runStep(812, [&] {
                const int h = int(conv::roundHalfEven(twips::toPixelsF(float(toLong(P(7))))));
                box.resizeBox(QSize(box.boxSize().width(), h));
            });
            runStep(813, [&] { box.ImgFitToView(true); });
            int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            // All four positions must be readable before any is scaled; otherwise nothing is cut.
            if (!runStep(814, [&] {
                    x1 = toLong(P(2));
                    y1 = toLong(P(3));
                    x2 = toLong(P(4));
                    y2 = toLong(P(5));
                }))
                return;
            runStep(815, [&] {
                const double vw = box.ImgViewWidth();
                const double vh = box.ImgViewHeight();
                // A floating-point division by zero would not raise by itself, so the zero view is
                // tested here.
                if (vw == 0 || vh == 0)
                    vbRaise(vb::errDivisionByZero);
                // Scales from view to image: with an image 1000 wide shown 250 wide the factor is
                // 4, so a position of 50 becomes 200.
                x1 = conv::toLong(double(box.ImgWidth()) / vw * x1);
                y1 = conv::toLong(double(box.ImgHeight()) / vh * y1);
                x2 = conv::toLong(double(box.ImgWidth()) / vw * x2);
                y2 = conv::toLong(double(box.ImgHeight()) / vh * y2);
            });
            runStep(816, [&] { box.ImgCropRect(x1, y1, x2, y2); });
            return;
        }
        runStep(821, [&] { box.ImgCropRect(toLong(P(2)), toLong(P(3)), toLong(P(4)), toLong(P(5))); });
    }

    template <class Param> void watermark(Param P, const TaskParams& raw)
    {
        runStep(901, [&] {
            bool t = false;
            // Caught here and not left to runStep, because a skipped step would keep the flag an
            // earlier task had set.
            try {
                t = toTruth(P(1));
            } catch (const VbError&) {
                t = false;  // a word that is no truth value merges without a transparent colour
            }
            box.ImgMergeTransparent = t;
        });
        runStep(902, [&] { setTrap(QStringLiteral("Reading Watermark value '") + P(1) + QStringLiteral("'")); });
        runStep(903, [&] { box.ImgMergeTransparency = toInteger(P(2)); });
        runStep(904, [&] { box.ImgMergePlacement = toInteger(P(3)); });
        runStep(905, [&] {
            // Only placement 1 uses recorded coordinates, and they are stored with the vertical
            // one first: P(6) is Y and P(7) is X.
            if (toInteger(P(3)) == 1) {
                box.ImgMergeY = toLong(P(6));
                box.ImgMergeX = toLong(P(7));
            }
        });
        runStep(906, [&] {
            // Reads back the flag set in the first step, so P(5) is not converted when no colour
            // is keyed and may then hold anything.
            if (box.ImgMergeTransparent)
                box.ImgMergeTransparentColor = uint32_t(toLong(P(5)));
        });
        // Only a regular file is merged: a named pipe or device would hang every page.
        const QString& path = raw[3];
        // The untrimmed path is used, so a file name that begins or ends with a space is still
        // found. Any other kind of path is passed over without a report.
        runStep(907, [&] {
            if (isRegularFile(path))
                box.ImgMergeFile(path);
        });
    }

    template <class Param> void drawText(Param P, const TaskParams& raw)
    {
        runStep(1001, [&] {
            box.ImgTextAntiAlias = toTruth(P(1));
            box.ImgTextTransparent = toTruth(P(3));
        });
        runStep(1002, [&] {
            box.ImgTextAngle = toInteger(P(4));
            box.ImgTextAlignment = toInteger(P(5));
        });
        // Font name, size and style have to be on the box before the position step, since
        // subGetTextPosition measures the text with the box's current font and alignment. The name
        // is taken untrimmed.
        runStep(1003, [&] { box.ImgFont.Name = raw[5]; });
        runStep(1004, [&] { box.ImgFont.Size = toInteger(P(7)); });
        runStep(1005, [&] { box.ImgFont.Bold = toTruth(P(8)); });
        runStep(1006, [&] { box.ImgFont.Italic = toTruth(P(9)); });
        runStep(1007, [&] { box.ImgFont.Underline = toTruth(P(10)); });
        runStep(1008, [&] {
            box.ImgTextColor = uint32_t(toLong(P(11)));
            box.ImgTextBackColor = uint32_t(toLong(P(12)));
        });
        runStep(1009, [&] {
            state.orientation = toByte(P(13));
            state.placement = toInteger(P(14));
            // Untrimmed, because leading and trailing spaces are part of the text to be measured
            // and drawn.
            state.text = raw[14];
        });
        runStep(1010, [&] {
            // Placement 9 means recorded coordinates; for 0 to 8 the anchor is computed from the
            // measured text and the current image size.
            if (state.placement == 9) {
                state.textX = toLong(P(16));
                state.textY = toLong(P(17));
            } else {
                subGetTextPosition(state.orientation, state.placement, box, state.text, state.textX, state.textY);
            }
        });
        runStep(1011, [&] { box.ImgDrawText(state.textX, state.textY, state.text); });
    }

    template <class Param> void frame(Param P)
    {
        runStep(1301, [&] {
            // Clears what an earlier watermark or mask left on the box, and sets the back colour,
            // before subApplyImageFrame relies on them.
            box.ImgMergeTransparent = false;
            box.ImgMergeTransparency = 0;
            box.ImgBackColor = uint32_t(toLong(P(1)));
        });
        bool colour = false;
        if (!runStep(1302, [&] { colour = toByte(P(2)) != 0; }))
            return;
        if (colour) {
            // A plain colour frame is canvas growth alone: a thickness of 10 on a 200 x 100 image
            // crops from -10, -10 to 210, 110, and the new border takes the back colour.
            runStep(1303, [&] {
                const int32_t s = toLong(P(3));
                box.ImgCropRect(sum32(-int64_t(s)), sum32(-int64_t(s)), sum32(int64_t(box.ImgWidth()) + s),
                                sum32(int64_t(box.ImgHeight()) + s));
            });
        } else {
            runStep(1304, [&] {
                // Preset 4 is the one that asks for the extra corner pieces. P(4) is passed on as
                // the canvas flag, and only the value 1 makes the canvas grow.
                const int16_t preset = toInteger(P(3));
                subApplyImageFrame(box, preset, toByte(P(4)), preset == 4);
            });
        }
    }

    template <class Param> void mask(Param P)
    {
        runStep(1401, [&] {
            box.ImgMergeTransparentColor = 0;
            box.ImgMergeTransparent = toTruth(P(1));
            box.ImgMergeTransparency = toInteger(P(2));
        });
        runStep(1402, [&] {
            // Fixes the merge at the top left corner, since the mask is stretched to cover the
            // whole page and must not inherit a watermark's placement.
            box.ImgMergePlacement = 1;
            box.ImgMergeX = 0;
            box.ImgMergeY = 0;
        });
        runStep(1403, [&] {
            const int preset = toInteger(P(3));
            const QSize size(box.ImgWidth(), box.ImgHeight());
            MaskCache& c = maskCache();
            // Both preset and size must match, because a mask stretched for another page size
            // would not cover this one. Even on a hit the picture goes into the scratch box, as
            // the next step merges from there.
            if (c.preset == preset && c.size == size && !c.stretched.isNull()) {
                scratch.ImgBitmapHandle(c.stretched);
                return;
            }
            scratch.ImgBitmapHandle(maskPicture(preset));
            scratch.ImgResize(size.width(), size.height());
            // The cache is filled only after the stretch has succeeded, so an error above leaves
            // the previous entry whole.
            c.preset = preset;
            c.size = size;
            c.stretched = scratch.ImgBitmapHandle();
        });
        runStep(1404, [&] { box.ImgMergeBitmap(scratch.ImgBitmapHandle()); });
        runStep(1405, [&] {
            if (box.ImgMergeTransparent)
                box.ImgBlur(2);
        });
    }

    ImageCore& box;
    ImageCore& scratch;
};

void replayRow(Replayer& replayer, const TaskRecord& row)
{
    setTrap(QStringLiteral("Processing task ID - '") + row.strId + QStringLiteral("'"));
    int16_t id = 0;
    // A skippable error here leaves id at 0. The trap text was set beforehand, so it already names
    // this row.
    runStep(30, [&] { id = conv::toInteger(row.strId.trimmed()); });
    TaskParams p;
    // Trims a copy; the row's own parameters go along untouched for file paths, font names and
    // drawn text.
    for (int k = 0; k < kTaskParamCount; ++k)
        p[size_t(k)] = row.p[size_t(k)].trimmed();
    QString trap =
        QStringLiteral("Processing task ID - '") + row.strId + QStringLiteral("'") + QStringLiteral(" Parameters -> ");
    for (const QString& v : p)
        trap += v + QStringLiteral(" - ");
    setTrap(trap);
    replayer.run(id, p, row.p);
}

// The busy pointer over every window while the replay runs.
struct BusyPointer {
    BusyPointer()
    {
        // Qt stacks override cursors, so each set needs exactly one restore; the destructor
        // provides it even when an exception leaves the replay. Without a QGuiApplication there is
        // no pointer to change.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyPointer()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
};
}

void subProcessPages(const TaskSelection* firstList, const std::vector<TaskRecord>& masterList, ImageCore& workBox,
                     const TaskSelection* secondList, bool batch, ImageCore& scratchBox)
{
    // processEvents in the loop below can run a handler that asks for another replay, and this
    // test turns that nested call away.
    if (taskReplayRunning())
        return;
    TrappingString = QStringLiteral("Processing all available tasks in the basket");
    if (masterList.empty())
        return;
    const std::vector<TaskRecord> rows = masterList;  // the lists may change while we yield
    TaskReplayGuard replayGuard;
    // Other long commands are refused meanwhile; a cancel asked of an enclosing writer is kept for it.
    const int16_t cancel = bCancelProcess;
    LongOperation busy;
    // Writes the saved flag back once LongOperation has been constructed, whatever its constructor
    // did to it.
    bCancelProcess = cancel;
    BusyPointer pointer;
    Replayer replayer(workBox, scratchBox);
    const int count = int(rows.size());
    try {
        for (int i = 1; i <= count; ++i) {
            QCoreApplication::processEvents();
            replayRow(replayer, rows[size_t(i - 1)]);
            if (!batch) {
                // Outside a batch the replay stops after the selected row: with row 2 of 5
                // selected, rows 1 and 2 are applied. No selection, or an edit mode other than 0
                // or 1, runs them all. The mode and selection are read after each row because
                // events may have changed them.
                const TaskSelection* view = lngEditMode == 0 ? firstList : lngEditMode == 1 ? secondList : nullptr;
                if (view && view->selectedIndex() > 0 && view->selectedIndex() == i)
                    break;
            }
        }
    } catch (const EndReplay&) {
    }
}

QSize fncFitInside(QSize page, QSize bounds)
{
    if (page.width() <= 0 || page.height() <= 0 || bounds.width() <= 0 || bounds.height() <= 0)
        return bounds;  // the resize itself reports the size it cannot make
    const qint64 w = page.width(), h = page.height();
    // Compares proportions by cross products in 64 bits, avoiding both rounding and int overflow.
    // A 200 x 400 page in 100 x 100 gives 20000 <= 40000, so the height is the limit and the
    // result is 50 x 100.
    if (w * bounds.height() <= qint64(bounds.width()) * h) {
        const auto fitted = qint64(conv::roundHalfEven(double(w) * bounds.height() / double(h)));
        return {int(std::max<qint64>(1, fitted)), bounds.height()};
    }
    // Here the width is the limit: 400 x 200 in 100 x 100 becomes 100 x 50. The lower bound of 1
    // matters for extreme shapes: 1000 x 1 in 10 x 10 would round to height 0.
    const auto fitted = qint64(conv::roundHalfEven(double(h) * bounds.width() / double(w)));
    return {bounds.width(), int(std::max<qint64>(1, fitted))};
}

void ReplayReport::deliver() const { reportToGlobalErrorHandler(description, number, line, routine); }

std::vector<ReplayReport> subProcessPagesOffThread(const std::vector<TaskRecord>& masterList, ImageCore& workBox,
                                                   ImageCore& scratchBox, const std::function<void()>& afterTask)
{
    std::vector<ReplayReport> reports;
    if (masterList.empty())
        return reports;
    // The previous target is put back on every way out, since a pointer left behind would refer to
    // a vector that no longer exists. No events are processed here and no cursor is set, as those
    // belong to the window's thread.
    std::vector<ReplayReport>* const outer = t_offThreadReports;
    t_offThreadReports = &reports;
    Replayer replayer(workBox, scratchBox);
    try {
        for (const TaskRecord& row : masterList) {
            replayRow(replayer, row);
            // Called after each finished row, also when some of its steps were skipped, but not
            // after the row that ended the replay.
            if (afterTask)
                afterTask();
        }
    } catch (const EndReplay&) {
    } catch (...) {
        t_offThreadReports = outer;
        throw;
    }
    t_offThreadReports = outer;
    return reports;
}

void subProcessPages(const TaskSelection* firstList, const TaskBasket& masterList, ImageCore& workBox,
                     const TaskSelection* secondList, bool batch, ImageCore& scratchBox)
{
    subProcessPages(firstList, masterList.rows(), workBox, secondList, batch, scratchBox);
}

bool subApplyTaskRecord(const TaskRecord& record, ImageCore& workBox, ImageCore& scratchBox)
{
    // A new Replayer means no text position carries over from an earlier record. The result is
    // false only when a step was reported; skipped steps still count as applied.
    Replayer replayer(workBox, scratchBox);
    try {
        replayRow(replayer, record);
        return true;
    } catch (const EndReplay&) {
        return false;
    }
}
