/*
 * Turns the panel's values into task parameters through a table with one function per task, then
 * applies the resulting record to the box. Red-eye correction bypasses the table and works on the
 * box directly; an unknown type or a mouse crop without a drag returns early. Errors raised while
 * parameters are built are caught and reported here, while a failure to apply arrives as the
 * result of subApplyTaskRecord. Positions are measured on the box's current image and view, so
 * both must be in place before the parameters are built.
 */
#include "tasks/editor/TaskPreview.h"
#include "core/Conversions.h"
#include "core/ErrorTrap.h"
#include "core/Interaction.h"
#include "core/Twips.h"
#include "core/VbError.h"
#include "platform/imagebox/control/ImageCore.h"
#include "tasks/frames/FramePlacement.h"
#include "tasks/processor/TaskProcessor.h"
#include <QFileInfo>

namespace {
QString num(int64_t v) { return QString::number(v); }
QString truth(bool b) { return conv::fromBoolean(b); }
QString check(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// The ratio is kept in floating point and only the product is rounded: an image 500 wide shown
// 1000 wide turns v = 5 into 2.5 and then 2, and v = 7 into 3.5 and then 4.
int32_t scaled(double image, double view, int32_t v)
{
    // A floating-point division by zero gives infinity or NaN instead of an error, so it is raised
    // explicitly.
    if (view == 0)
        vbRaise(vb::errDivisionByZero);
    return conv::toLong(image / view * double(v));
}

// The font and alignment the replay will set, so text measured now measures as on the page.
void setTextFont(ImageCore& box, const TaskParams& p)
{
    // Indexes count from 0 here, so p[4] to p[9] are P(5) to P(10) of textParams, which must be
    // filled before this runs.
    box.ImgTextAlignment = conv::toInteger(p[4]);
    box.ImgFont.Name = p[5];
    box.ImgFont.Size = conv::toInteger(p[6]);
    box.ImgFont.Bold = conv::toBoolean(p[7]);
    box.ImgFont.Italic = conv::toBoolean(p[8]);
    box.ImgFont.Underline = conv::toBoolean(p[9]);
}
}

int32_t fncViewToImageX(const ImageCore& box, int32_t x) { return scaled(box.ImgWidth(), box.ImgViewWidth(), x); }
int32_t fncViewToImageY(const ImageCore& box, int32_t y) { return scaled(box.ImgHeight(), box.ImgViewHeight(), y); }

bool fncViewIsScaled(const ImageCore& box)
{
    // A fitted image that happens to be shown at its own size counts as unscaled, and a mouse crop
    // then uses the selection outline instead of the drag.
    return box.ImgFitToView() && (box.ImgViewHeight() != box.ImgHeight() || box.ImgViewWidth() != box.ImgWidth());
}

namespace {
// One function per task: the panel's values into the task's parameters, P(n) being p<n>.
struct Params {
    // A reference, so a Params passed by value still writes into the caller's TaskParams.
    TaskParams& p;
    QString& operator()(int n) { return p[size_t(n - 1)]; }
};

void flipParams(const TaskPanelValues& v, ImageCore&, Params P)
{
    P(1) = v.flipOption == 0 ? QStringLiteral("0") : QStringLiteral("1");
}

void rotateParams(const TaskPanelValues& v, ImageCore&, Params P)
{
    P(1) = truth(v.rotateResample);
    P(2) = v.degrees;
    P(3) = num(v.backColor);
}

void resizeParams(const TaskPanelValues& v, ImageCore&, Params P)
{
    P(1) = truth(v.resizeOption == 0);
    if (v.resizeOption == 0) {
        P(2) = v.resizeWidth;
        P(3) = v.resizeHeight;
        P(4) = check(v.resizeRatio);
    } else {
        // Scale fills only p2; p3 and p4 stay empty.
        P(2) = v.scale;
    }
}

void blurParams(const TaskPanelValues& v, ImageCore&, Params P) { P(1) = num(v.blur); }

void levelParams(int value, const std::array<bool, 3>& ch, Params P)
{
    P(1) = num(value);
    P(2) = check(ch[0]);
    P(3) = check(ch[1]);
    P(4) = check(ch[2]);
}

void contrastParams(const TaskPanelValues& v, ImageCore&, Params P) { levelParams(v.contrast, v.contrastChannels, P); }

void brightnessParams(const TaskPanelValues& v, ImageCore&, Params P)
{
    levelParams(v.brightness, v.brightnessChannels, P);
}

void sharpenParams(const TaskPanelValues& v, ImageCore&, Params P) { P(1) = num(v.sharpen); }

void cropParams(const TaskPanelValues& v, ImageCore& box, Params P)
{
    P(1) = truth(v.cropSelect == 1);
    if (v.cropSelect == 1) {
        P(2) = num(v.cropShape);
        P(3) = v.cropLeft;
        P(4) = v.cropTop;
        P(5) = v.cropRight;
        P(6) = v.cropBottom;
        // For a rectangle no colour is passed and p7 stays empty.
        if (v.cropShape != 0)
            P(7) = num(v.backColor);
    } else if (fncViewIsScaled(box)) {
        // The drag as dragged, in view pixels, and the box's size: the replay rebuilds this view.
        P(2) = num(v.DragPoints.x1);
        P(3) = num(v.DragPoints.y1);
        P(4) = num(v.DragPoints.x2);
        P(5) = num(v.DragPoints.y2);
        P(6) = num(twips::fromPixels(box.boxSize().width()));
        P(7) = num(twips::fromPixels(box.boxSize().height()));
    } else {
        const SelectionRectangle& r = v.selection;
        // The outline can be drawn in any direction, so its corners are sorted into left, top,
        // right, bottom: x1 = 80 and x2 = 20 give p2 = 20 and p4 = 80. p6 and p7 must stay empty,
        // because they mark the scaled form.
        P(2) = num(std::min(r.x1, r.x2));
        P(4) = num(std::max(r.x1, r.x2));
        P(3) = num(std::min(r.y1, r.y2));
        P(5) = num(std::max(r.y1, r.y2));
    }
}

void watermarkParams(const TaskPanelValues& v, ImageCore& box, Params P)
{
    // The panel and the record number the first two styles the other way round: custom is 0 in the
    // panel and 1 in the record, centre is 1 and 0. A style outside 0 to 3 falls back to centre.
    static const int placements[] = {1, 0, 2, 3};
    const int placement = v.mergeStyle >= 0 && v.mergeStyle < 4 ? placements[v.mergeStyle] : 0;
    int32_t x = v.watermarkX, y = v.watermarkY;
    // Only the custom placement converts the clicked point; the other styles pass the panel's
    // numbers on as they are.
    if (placement == 1) {
        x = fncViewToImageX(box, x);
        y = fncViewToImageY(box, y);
    }
    P(1) = truth(v.watermarkTransparent);
    P(2) = num(v.watermarkTransparency);
    P(3) = num(placement);
    P(4) = v.watermarkFile;
    P(5) = num(v.watermarkTransparentColor);
    // Here y comes before x, the reverse of p16 and p17 of the text task.
    P(6) = num(y);
    P(7) = num(x);
    P(8) = truth(box.ImgFitToView());
}

void textParams(const TaskPanelValues& v, ImageCore& box, Params P)
{
    const int16_t size = conv::toInteger(v.fontSize);
    P(1) = truth(v.antiAlias);
    P(2) = truth(box.ImgFitToView());
    P(3) = truth(v.textTransparent);
    int orientation = 0;
    // A clicked position is the only case that uses the typed angle; alignment and orientation are
    // then both 0, whatever the panel shows.
    if (v.textPosition == 9) {
        P(4) = num(conv::toInteger(v.textAngle));
        P(5) = QStringLiteral("0");
    } else if (v.textOrientation != 0) {
        orientation = 1;
        P(4) = QStringLiteral("-90");
        P(5) = QStringLiteral("0");
    } else {
        P(4) = QStringLiteral("0");
        P(5) = num(v.textAlignment);
    }
    P(6) = v.fontName;
    P(7) = num(size);
    P(8) = truth(v.bold);
    P(9) = truth(v.italic);
    P(10) = truth(v.underline);
    P(11) = num(v.textColor);
    P(12) = num(v.textBackColor);
    P(13) = num(orientation);
    P(14) = num(v.textPosition);
    P(15) = v.text;
    int32_t x = 0, y = 0;
    if (v.textPosition == 9) {
        x = fncViewToImageX(box, v.textX);
        // The text is raised by half its font size: a click on image row 100 with size 15 gives
        // 92.5, stored as 92.
        y = conv::toLong(double(fncViewToImageY(box, v.textY)) - double(size) / 2.0);
    } else {
        // The text is measured with the box's own font, so the font must be set first. The box
        // keeps this font and alignment afterwards.
        setTextFont(box, P.p);
        // A position outside 0 to 8 leaves x and y at 0.
        subGetTextPosition(uint8_t(orientation), int16_t(v.textPosition), box, v.text, x, y);
    }
    P(16) = num(x);
    P(17) = num(y);
}

void canvasParams(const TaskPanelValues& v, ImageCore&, Params P)
{
    P(1) = num(v.backColor);
    // The panel's boxes run top, left, right, bottom but the parameters run left, top, right,
    // bottom, so index 1 goes before index 0.
    P(2) = v.canvas[1];
    P(3) = v.canvas[0];
    P(4) = v.canvas[2];
    P(5) = v.canvas[3];
}

void frameParams(const TaskPanelValues& v, ImageCore&, Params P)
{
    P(1) = num(v.backColor);
    if (v.frameStyle == 0) {
        P(2) = QStringLiteral("0");
        P(3) = num(v.presetIndex);
        P(4) = check(v.frameResizeCanvas);
    } else {
        P(2) = QStringLiteral("1");
        P(3) = v.frameSize;
    }
}

void maskParams(const TaskPanelValues& v, ImageCore&, Params P)
{
    P(1) = truth(v.maskTransparent);
    P(2) = num(v.maskLevel);
    P(3) = num(v.presetIndex);
}

// The panel numbers the shadows from 8 and the record from 0, so preset 10 is stored as 2.
void shadowParams(const TaskPanelValues& v, ImageCore&, Params P) { P(1) = num(v.presetIndex - 8); }

// By task id; Negative (11) and the red-eye correction (16) have no parameters.
using ParamsOf = void (*)(const TaskPanelValues&, ImageCore&, Params);
// The position in the table is the task id, so entries cannot be reordered; a null entry leaves
// the parameters empty.
const ParamsOf kParamsByTask[] = {
    nullptr,          flipParams,    rotateParams, resizeParams,    blurParams, contrastParams,
    brightnessParams, sharpenParams, cropParams,   watermarkParams, textParams, nullptr,
    canvasParams,     frameParams,   maskParams,   shadowParams,    nullptr,
};
}

TaskParams fncPreviewParams(int32_t taskType, const TaskPanelValues& v, ImageCore& box)
{
    TaskParams p;
    const auto count = int32_t(std::size(kParamsByTask));
    if (taskType >= 0 && taskType < count && kParamsByTask[taskType])
        kParamsByTask[taskType](v, box, Params{p});
    return p;
}

namespace {
// A drag without width or without height counts as none, so a straight line of any length crops
// nothing. The choice between drag and outline uses the same test as cropParams, so the check
// looks at the very points that would be stored.
bool isMouseCropWithoutDrag(const TaskPanelValues& v, const ImageCore& box)
{
    if (v.cropSelect == 1)
        return false;
    if (fncViewIsScaled(box))
        return v.DragPoints.x1 == v.DragPoints.x2 || v.DragPoints.y1 == v.DragPoints.y2;
    return v.selection.x1 == v.selection.x2 || v.selection.y1 == v.selection.y2;
}
}

PreviewResult fncRunTaskPreview(int32_t taskType, const TaskPanelValues& v, ImageCore& box, ImageCore& scratchBox)
{
    PreviewResult result;
    try {
        if (taskType == 16) {
            box.ImgUseSelection = true;
            box.ImgRedEyeCorrect();
            box.ImgClearSelection();
            box.ImgUseSelection = false;
            return result;
        }
        const TaskType* type = taskTypeById(taskType);
        if (!type)
            return result;
        if (taskType == 8 && isMouseCropWithoutDrag(v, box)) {
            result.nothing = true;
            return result;
        }
        result.params = fncPreviewParams(taskType, v, box);
    } catch (...) {
        // A text that does not convert ends here before a record exists, so params stays empty.
        int32_t number = 0;
        QString description;
        describeException(std::current_exception(), number, description);
        reportToGlobalErrorHandler(description, number, 0, QStringLiteral("frmMain.cmdApply_Click"));
        result.failed = true;
        return result;
    }
    // These messages only inform; the record is still made and applied, and that step decides
    // whether the preview failed.
    if (taskType == 9) {
        if (v.watermarkFile.isEmpty())
            MsgBox(QStringLiteral("Please select an image/logo for watermarking the image."), vbmsg::vbInformation);
        else if (!QFileInfo(v.watermarkFile).isFile())
            MsgBox(QStringLiteral("The last watermark image/logo file has either moved, renamed or deleted.\r\n"
                                  "Please select an image/logo from disk."),
                   vbmsg::vbInformation);
    }
    // An unknown type has already returned above, so the pointer is not null here.
    const TaskRecord record = makeTaskRecord(taskType, QString::fromLatin1(taskTypeById(taskType)->key), result.params);
    result.failed = !subApplyTaskRecord(record, box, scratchBox);
    return result;
}
