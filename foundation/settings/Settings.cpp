/*
 * Keeps the program's settings in global records and moves them to and from the registry as text.
 * One table ties each section and key to a field's address, a default and a path rule; loading and
 * saving both walk it row by row, so a new setting needs a field and a row but no code of its own.
 * Text is converted according to the type of the field pointed at. Loading has to come before the
 * first save, because saving writes whatever the records hold at that moment.
 */
#include "foundation/settings/Settings.h"
#include "core/Conversions.h"
#include "core/ErrorTrap.h"
#include "foundation/files/FileHelpers.h"
#include "core/VbError.h"
#include "core/Twips.h"
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStandardPaths>

// These objects live as long as the program, which is what lets table() hand out plain pointers to
// their fields. They have no lock, so loading and saving must not run while another thread uses
// them.
PrintSettingsRecord PrintSettings;
CaptureSettingsRecord CaptureSettings;
TwainSettingsRecord TwainSettings;
// This record and the next share a type but are separate objects with their own registry sections,
// so a field added to the type needs a row for each of them to be stored.
BuilderSettingsRecord ScreensaverSettings;
BuilderSettingsRecord GreetingSettings;
SlideShowSettingsRecord SlideShowSettings;
EditSettingsRecord EditSettings;
SaveSingleSettingsRecord SaveSingleSettings;
// Zero only until the settings are loaded; the table's default for it is "1".
uint8_t AllowTip = 0;
// Width and Height are held in twips, not pixels, as their defaults in table() show.
WindowSettingsRecord WindowSettings;
QString BrowsePath;
PreviewSettingsRecord PreviewSettings;
DividerSettingsRecord DividerSettings;
FolderSettingsRecord FolderSettings;
QueueSettingsRecord QueueSettings;
MetadataSettingsRecord MetadataSettings;
SaveSettingsRecord SaveSettings;
PipelineSettingsRecord PipelineSettings;
DesktopSettingsRecord DesktopSettings;

// Maps a folder number to the platform's standard location and returns it with a trailing slash.
// An unknown number gives an empty string, the same result as a location the platform cannot name,
// so callers have one case to test.
QString fncGetSpecialFolder(int32_t folderId)
{
    QStandardPaths::StandardLocation loc;
    switch (folderId) {
    case 0: loc = QStandardPaths::DesktopLocation; break;    // desktop
    case 5: loc = QStandardPaths::DocumentsLocation; break;  // my documents
    case 13: loc = QStandardPaths::MusicLocation; break;     // my music
    case 14: loc = QStandardPaths::MoviesLocation; break;    // my videos
    case CSIDL_MYPICTURES: loc = QStandardPaths::PicturesLocation; break;
    default: return {};
    }
    QString p = QStandardPaths::writableLocation(loc);
    // An empty path must stay empty, since adding the slash would turn it into the root folder. A
    // path such as /data/Pictures becomes /data/Pictures/.
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

namespace settingsstore {
namespace {
// An inch is 1440 twips, so 120 dpi gives 12 and 110 dpi gives 13.09, rounded to 13. The axes are
// asked for separately because a screen's horizontal and vertical resolution can differ.
int twipsPerPixel(bool horizontal)
{
    // There may be no primary screen, for example before the application object exists; the fixed
    // factor then stands in. The test on dpi keeps a zero out of the division.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const double dpi = horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
        if (dpi > 0)
            return int(conv::roundHalfEven(1440.0 / dpi));
    }
    return twips::kPerPixel;
}
}

// Builds a new list on each call, because some defaults depend on the pictures folder and the
// screen at that moment. The pointers in it lead to the global records, so they stay good after
// the list is gone. Section and key are the names under which values are stored: renaming one
// makes an existing value unreachable, and the setting falls back to its default.
std::vector<Entry> table()
{
    using T = FieldType;
    using P = PathRule;
    QString pictures = fncGetSpecialFolder(CSIDL_MYPICTURES);
    // Capture and Twain defaults keep the trailing separator because applyPathRule() appends a
    // folder name directly to them.
    QString captureDefault = pictures;
    fncAddBackslash(captureDefault);
    // The other path settings take the folder without its trailing slash, and applyPathRule() uses
    // that default as it stands.
    const QString plainDefault = fncStripTrailingSlash(pictures);
    // The default window is 640 by 480 pixels expressed in twips. At 96 dpi a pixel is 15 twips,
    // so the texts are "9600" and "7200".
    const QString width = QString::number(640 * twipsPerPixel(true));
    const QString height = QString::number(480 * twipsPerPixel(false));
    // These must be references. A copy would make the rows below point at a local object that is
    // gone when the function returns.
    auto& E = EditSettings;
    auto& SS = SaveSingleSettings;
    auto& F = FolderSettings;
    auto& Q = QueueSettings;
    const QString s100 = QStringLiteral("100");
    // Defaults are written as text because they pass through the same conversion as stored values.
    // Boolean fields use "True" and "False", while flags held in a byte use "0" and "1".
    // "&H80000008" and "-2147483640" are the same 32-bit number in two notations; fieldText()
    // writes it in decimal. The order of the rows gives the line number in error reports, so
    // inserting a row shifts the numbers after it.
    return {
        {"Print", "PrintCentre", T::Boolean, &PrintSettings.PrintCentre, "False"},
        {"Print", "PrintFit", T::Boolean, &PrintSettings.PrintFit, "False"},
        {"Print", "PrintCopies", T::Long, &PrintSettings.PrintCopies, "1"},
        {"Print", "PrinterIndex", T::Long, &PrintSettings.PrinterIndex, "-1"},
        {"Print", "PrintLeft", T::Double, &PrintSettings.PrintLeft, "0"},
        {"Print", "PrintTop", T::Double, &PrintSettings.PrintTop, "0"},
        {"Print", "PrintOrientation", T::Byte, &PrintSettings.PrintOrientation, "0"},
        {"Print", "PrintPaperSize", T::Long, &PrintSettings.PrintPaperSize, "0"},
        {"Print", "PrintScale", T::Double, &PrintSettings.PrintScale, "100"},
        {"Print", "PrintUnits", T::Byte, &PrintSettings.PrintUnits, "0"},

        {"Capture", "ScreenType", T::Integer, &CaptureSettings.ScreenType, "0"},
        {"Capture", "GenericName", T::String, &CaptureSettings.GenericName, "Captured"},
        {"Capture", "folderPath", T::String, &CaptureSettings.folderPath, captureDefault, P::CaptureFolder},

        {"Twain", "GenericName", T::String, &TwainSettings.GenericName, "Twain"},
        {"Twain", "MultipageIndex", T::Integer, &TwainSettings.MultipageIndex, "0"},
        {"Twain", "OptionAcquireType", T::Byte, &TwainSettings.OptionAcquireType, "0"},
        {"Twain", "OptionSaveType", T::Byte, &TwainSettings.OptionSaveType, "0"},
        {"Twain", "Overwrite", T::Byte, &TwainSettings.Overwrite, "0"},
        {"Twain", "folderPath", T::String, &TwainSettings.folderPath, captureDefault, P::TwainFolder},
        {"Twain", "singleIndex", T::Integer, &TwainSettings.singleIndex, "0"},
        {"Twain", "Ocr.AddText", T::Byte, &TwainSettings.Ocr.AddText, "0"},
        {"Twain", "Ocr.Languages", T::String, &TwainSettings.Ocr.Languages, "eng"},

        {"Screensaver", "ProcessTaskBasket", T::Byte, &ScreensaverSettings.ProcessTaskBasket, "1"},
        {"Screensaver", "Quality", T::Integer, &ScreensaverSettings.Quality, "80"},
        {"Greeting", "ProcessTaskBasket", T::Byte, &GreetingSettings.ProcessTaskBasket, "1"},
        {"Greeting", "Quality", T::Integer, &GreetingSettings.Quality, "80"},
        {"SlideShow", "bgColor", T::Long, &SlideShowSettings.bgColor, "-2147483640"},
        {"SlideShow", "Interval", T::Integer, &SlideShowSettings.Interval, "3"},
        {"SlideShow", "ProcessTaskBasket", T::Byte, &SlideShowSettings.ProcessTaskBasket, "1"},
        {"SlideShow", "Quality", T::Integer, &SlideShowSettings.Quality, "80"},

        {"Edit", "Blur.Value", T::Integer, &E.Blur.Value, "1"},
        {"Edit", "Canvas.BackColor", T::Long, &E.Canvas.BackColor, "16777215"},
        {"Edit", "Canvas.Top", T::Integer, &E.Canvas.Top, "10"},
        {"Edit", "Canvas.Left", T::Integer, &E.Canvas.Left, "10"},
        {"Edit", "Canvas.Right", T::Integer, &E.Canvas.Right, "10"},
        {"Edit", "Canvas.Bottom", T::Integer, &E.Canvas.Bottom, "10"},
        {"Edit", "Frame.FrameColor", T::Long, &E.Frame.FrameColor, "16777215"},
        {"Edit", "Frame.FrameImage", T::Integer, &E.Frame.FrameImage, "0"},
        {"Edit", "Frame.FrameSize", T::Integer, &E.Frame.FrameSize, "20"},
        {"Edit", "Frame.Style", T::Byte, &E.Frame.Style, "0"},
        {"Edit", "Frame.ResizeCanvas", T::Byte, &E.Frame.ResizeCanvas, "1"},
        {"Edit", "Shadow.ShadowIndex", T::Integer, &E.Shadow.ShadowIndex, "0"},
        {"Edit", "Mask.AllowTransparent", T::Byte, &E.Mask.AllowTransparent, "1"},
        {"Edit", "Mask.MaskIndex", T::Integer, &E.Mask.MaskIndex, "0"},
        {"Edit", "Mask.Transparency", T::Integer, &E.Mask.Transparency, "0"},
        {"Edit", "Brightness.AllowBlue", T::Byte, &E.Brightness.AllowBlue, "1"},
        {"Edit", "Brightness.AllowGreen", T::Byte, &E.Brightness.AllowGreen, "1"},
        {"Edit", "Brightness.AllowRed", T::Byte, &E.Brightness.AllowRed, "1"},
        {"Edit", "Brightness.Value", T::Integer, &E.Brightness.Value, "50"},
        {"Edit", "Contrast.AllowBlue", T::Byte, &E.Contrast.AllowBlue, "1"},
        {"Edit", "Contrast.AllowGreen", T::Byte, &E.Contrast.AllowGreen, "1"},
        {"Edit", "Contrast.AllowRed", T::Byte, &E.Contrast.AllowRed, "1"},
        {"Edit", "Contrast.Value", T::Integer, &E.Contrast.Value, "50"},
        {"Edit", "Crop.OptionType", T::Byte, &E.Crop.OptionType, "1"},
        {"Edit", "Crop.RegionType", T::Byte, &E.Crop.RegionType, "0"},
        {"Edit", "Flip.OptionType", T::Byte, &E.Flip.OptionType, "0"},
        {"Edit", "Resize.OptionType", T::Byte, &E.Resize.OptionType, "0"},
        {"Edit", "Resize.percentage", T::Integer, &E.Resize.percentage, "50"},
        {"Edit", "Resize.Resample", T::Byte, &E.Resize.Resample, "0"},
        {"Edit", "Resize.RetainRatio", T::Byte, &E.Resize.RetainRatio, "1"},
        {"Edit", "Rotate.BackColor", T::Long, &E.Rotate.BackColor, "16777215"},
        {"Edit", "Rotate.Degree", T::Integer, &E.Rotate.Degree, "0"},
        {"Edit", "Rotate.Resample", T::Byte, &E.Rotate.Resample, "0"},
        {"Edit", "Sharpen.Value", T::Byte, &E.Sharpen.Value, "1"},
        {"Edit", "Text.AllowFontBold", T::Byte, &E.Text.AllowFontBold, "0"},
        {"Edit", "Text.AllowFontItalic", T::Byte, &E.Text.AllowFontItalic, "0"},
        {"Edit", "Text.AllowFontUnderline", T::Byte, &E.Text.AllowFontUnderline, "0"},
        {"Edit", "Text.AllowTransparent", T::Byte, &E.Text.AllowTransparent, "1"},
        {"Edit", "Text.Angle", T::Integer, &E.Text.Angle, "0"},
        {"Edit", "Text.Backgroundcolor", T::Long, &E.Text.Backgroundcolor, "16777215"},
        {"Edit", "Text.Filter", T::Integer, &E.Text.Filter, "0"},
        {"Edit", "Text.FontColor", T::Long, &E.Text.FontColor, "&H80000008"},
        {"Edit", "Text.fontFamily", T::Integer, &E.Text.fontFamily, "-1"},
        {"Edit", "Text.Fontsize", T::Integer, &E.Text.Fontsize, "14"},
        {"Edit", "Text.Text", T::String, &E.Text.Text, "sample"},
        {"Edit", "Text.OptTextAlignment", T::Byte, &E.Text.OptTextAlignment, "0"},
        {"Edit", "Text.OptTextOrientation", T::Byte, &E.Text.OptTextOrientation, "0"},
        {"Edit", "Text.TextPosition", T::Integer, &E.Text.TextPosition, "0"},
        {"Edit", "Watermark.AllowTransparent", T::Byte, &E.Watermark.AllowTransparent, "1"},
        {"Edit", "Watermark.Backgroundcolor", T::Long, &E.Watermark.Backgroundcolor, "16777215"},
        {"Edit", "Watermark.lastFile", T::String, &E.Watermark.lastFile, ""},
        {"Edit", "Watermark.Style", T::Integer, &E.Watermark.Style, "0"},
        {"Edit", "Watermark.Transparency", T::Integer, &E.Watermark.Transparency, "50"},

        {"SaveSingle", "FileType", T::Byte, &SS.FileType, "0"},
        {"SaveSingle", "colorFormat", T::Integer, &SS.colorFormat, "0"},
        {"SaveSingle", "compression", T::Integer, &SS.compression, "0"},
        {"SaveSingle", "OptionNaming", T::Integer, &SS.OptionNaming, "0"},
        {"SaveSingle", "Prefix", T::String, &SS.Prefix, ""},
        {"SaveSingle", "Suffix", T::String, &SS.Suffix, ""},
        {"SaveSingle", "GenericName", T::String, &SS.GenericName, "Sample"},
        {"SaveSingle", "GenericIdentityToken", T::String, &SS.GenericIdentityToken, "[Starting 1]"},
        {"SaveSingle", "OptionDestinationFolder", T::Byte, &SS.OptionDestinationFolder, "0"},
        {"SaveSingle", "DestinationFolderPath", T::String, &SS.DestinationFolderPath, plainDefault, P::PlainFolder},
        {"SaveSingle", "Overwrite", T::Byte, &SS.Overwrite, "1"},
        {"SaveSingle", "save", T::Boolean, &SS.save, "False"},
        {"SaveSingle", "ProcessEditingList", T::Byte, &SS.ProcessEditingList, "1"},
        {"SaveSingle", "EXIFFile", T::String, &SS.EXIFFile, ""},
        {"SaveSingle", "IPTCFile", T::String, &SS.IPTCFile, ""},
        {"SaveSingle", "ImportEXIF", T::Byte, &SS.ImportEXIF, "0"},
        {"SaveSingle", "ImportIPTC", T::Byte, &SS.ImportIPTC, "0"},
        {"SaveSingle", "Separator1", T::String, &SS.Separator1, "_"},
        {"SaveSingle", "Separator2", T::String, &SS.Separator2, "_"},
        {"SaveSingle", "Ocr.AddText", T::Byte, &SS.Ocr.AddText, "0"},
        {"SaveSingle", "Ocr.Languages", T::String, &SS.Ocr.Languages, "eng"},

        {"General", "allowTip", T::Byte, &AllowTip, "1"},
        {"Window", "Width", T::Long, &WindowSettings.Width, width},
        {"Window", "Height", T::Long, &WindowSettings.Height, height},
        {"Window", "State", T::Byte, &WindowSettings.State, "0"},
        {"Browse", "browsePath", T::String, &BrowsePath, plainDefault, P::PlainFolder},
        {"Preview", "viewType", T::Byte, &PreviewSettings.viewType, "1"},
        {"Preview", "fit", T::Byte, &PreviewSettings.fit, "0"},
        {"Divider", "mainContainer", T::Integer, &DividerSettings.mainContainer, "70"},
        {"Divider", "rightContainer", T::Integer, &DividerSettings.rightContainer, "30"},
        {"Divider", "leftContainer", T::Integer, &DividerSettings.leftContainer, "50"},
        {"Divider", "viewContainer", T::Integer, &DividerSettings.viewContainer, "50"},

        {"Folder", "columnWidth1", T::Integer, &F.columnWidth1, s100},
        {"Folder", "columnWidth2", T::Integer, &F.columnWidth2, s100},
        {"Folder", "columnWidth3", T::Integer, &F.columnWidth3, s100},
        {"Folder", "columnWidth4", T::Integer, &F.columnWidth4, s100},
        {"Folder", "columnWidth5", T::Integer, &F.columnWidth5, s100},
        {"Folder", "columnWidth6", T::Integer, &F.columnWidth6, s100},
        {"Folder", "columnWidth7", T::Integer, &F.columnWidth7, s100},
        {"Folder", "columnWidth8", T::Integer, &F.columnWidth8, s100},
        {"Folder", "ThumbnailHeight", T::Integer, &F.ThumbnailHeight, "40"},
        {"Folder", "ThumbnailWidth", T::Integer, &F.ThumbnailWidth, "55"},
        {"Folder", "view", T::Long, &F.view, "1"},
        {"Folder", "FileSize", T::Byte, &F.FileSize, "0"},

        {"Queue", "colorFormat", T::Long, &Q.colorFormat, "0"},
        {"Queue", "columnWidth1", T::Integer, &Q.columnWidth1, s100},
        {"Queue", "columnWidth2", T::Integer, &Q.columnWidth2, s100},
        {"Queue", "columnWidth3", T::Integer, &Q.columnWidth3, s100},
        {"Queue", "columnWidth4", T::Integer, &Q.columnWidth4, s100},
        {"Queue", "columnWidth5", T::Integer, &Q.columnWidth5, s100},
        {"Queue", "Compression", T::Long, &Q.Compression, "0"},
        {"Queue", "savedPath", T::String, &Q.savedPath, plainDefault, P::PlainFolder},
        {"Queue", "ThumbnailWidth", T::Integer, &Q.ThumbnailWidth, "55"},
        {"Queue", "ThumbnailHeight", T::Integer, &Q.ThumbnailHeight, "40"},

        {"metadata", "EXIFcolumnWidth1", T::Integer, &MetadataSettings.EXIFcolumnWidth1, "100"},
        {"metadata", "EXIFcolumnWidth2", T::Integer, &MetadataSettings.EXIFcolumnWidth2, "200"},
        {"metadata", "IPTCcolumnWidth1", T::Integer, &MetadataSettings.IPTCcolumnWidth1, "100"},
        {"metadata", "IPTCcolumnWidth2", T::Integer, &MetadataSettings.IPTCcolumnWidth2, "200"},

        {"Save", "AppendMode", T::Byte, &SaveSettings.AppendMode, "0"},
        {"Save", "compression", T::Integer, &SaveSettings.compression, "0"},
        {"Save", "colorFormat", T::Integer, &SaveSettings.colorFormat, "0"},
        {"Save", "OutputMode", T::Byte, &SaveSettings.OutputMode, "0"},
        {"Save", "ProcessEditingList", T::Byte, &SaveSettings.ProcessEditingList, "1"},
        {"Save", "Ocr.AddText", T::Byte, &SaveSettings.Ocr.AddText, "0"},
        {"Save", "Ocr.Languages", T::String, &SaveSettings.Ocr.Languages, "eng"},
        {"Pipeline", "Workers", T::Integer, &PipelineSettings.Workers, "0"},
        {"Pipeline", "MemoryBudgetMB", T::Long, &PipelineSettings.MemoryBudgetMB, "0"},
        {"Desktop", "WriteThumbnailCache", T::Boolean, &DesktopSettings.WriteThumbnailCache, "True"},
    };
}

// Gives the text to be stored for a field. The choice follows the pointer held in the row, not the
// row's FieldType, so changing only the FieldType leaves the text as it was.
QString fieldText(const Entry& e)
{
    return std::visit(
        [](auto* p) -> QString {
            using V = std::remove_pointer_t<decltype(p)>;
            // The branches are chosen at compile time, one for each pointer type. Doubles use the
            // C locale and the shortest form that reads back to the same value, so 0.5 is "0.5"
            // even where the user's decimal sign is a comma. Bytes fall to the last branch and are
            // promoted to int, so 65 becomes "65" and not a letter.
            if constexpr (std::is_same_v<V, bool>)
                return conv::fromBoolean(*p);
            else if constexpr (std::is_same_v<V, QString>)
                return *p;
            else if constexpr (std::is_same_v<V, double>)
                return QLocale::c().toString(*p, 'g', QLocale::FloatingPointShortest);
            else
                return QString::number(*p);
        },
        e.field);
}

// The reverse of fieldText(). Each conversion finishes before its assignment, so one that raises
// leaves the field's previous value in place; subLoadRegistrySettings() relies on this when it
// tries the default next.
void setFieldFromText(const Entry& e, const QString& text)
{
    std::visit(
        [&](auto* p) {
            using V = std::remove_pointer_t<decltype(p)>;
            // Each integer width has its own conversion, so the range can be judged before the
            // value is narrowed. The last branch takes all remaining types: a new kind of pointer
            // added to the rows would go through toLong() unless it gets a branch here.
            if constexpr (std::is_same_v<V, bool>)
                *p = conv::toBoolean(text);
            else if constexpr (std::is_same_v<V, QString>)
                *p = text;
            else if constexpr (std::is_same_v<V, double>)
                *p = conv::toDouble(text);
            else if constexpr (std::is_same_v<V, uint8_t>)
                *p = conv::toByte(text);
            else if constexpr (std::is_same_v<V, int16_t>)
                *p = conv::toInteger(text);
            else
                *p = conv::toLong(text);
        },
        e.field);
}
}

namespace {
using settingsstore::Entry;
using settingsstore::PathRule;

// "app.path" in a stored path stands for the default folder; the capture folders are created when
// missing (one level; a failure is ignored).
void applyPathRule(const Entry& e)
{
    if (e.path == PathRule::None)
        return;
    // A row with a path rule must point at a QString; with another type std::get throws. Both
    // callers run this where such an exception does not stop their loop.
    auto* field = std::get<QString*>(e.field);
    // Only a value that is exactly this word is replaced, in either case of letters; a longer path
    // that contains it is left alone. With the default /data/Pictures/ a capture row becomes
    // /data/Pictures/Captured, and a plain row gets its default unchanged.
    if (field->compare(QLatin1String("app.path"), Qt::CaseInsensitive) == 0) {
        if (e.path == PathRule::CaptureFolder)
            *field = e.defaultText + QStringLiteral("Captured");
        else if (e.path == PathRule::TwainFolder)
            *field = e.defaultText + QStringLiteral("Acquired");
        else
            *field = e.defaultText;
    }
    // Applies to a folder the user chose as well as to an expanded default, on loading and on
    // saving. The other path settings are never created here.
    if (e.path == PathRule::CaptureFolder || e.path == PathRule::TwainFolder) {
        ignoringErrors([&] {
            // An empty path is left alone, since there is no folder to create. mkdir() does not
            // make missing parents, so the folder above must already exist.
            if (!field->isEmpty() && !fncPathExists(*field, true))
                QDir().mkdir(*field);
        });
    }
}
}

void subLoadRegistrySettings()
{
    // Every key gets its stored value or, when that cannot be read or converted, its default, so a bad
    // value never leaves a field zero (which the next save would write over the user's settings). The
    // first error of the store itself is reported; a bad value is not.
    bool reported = false;
    // Counts table rows from 1 and goes into the error report as the line, which tells the row
    // that failed.
    int32_t line = 0;
    for (const Entry& e : settingsstore::table()) {
        ++line;
        // Each row has its own try, so a failure in one setting cannot keep the rows after it from
        // loading.
        try {
            QString text;
            try {
                // A missing section or key returns the default without raising. An exception here
                // means that a name was empty, that the section could not be opened or that the
                // data is not a string.
                text = fncRegGetSetting(QString::fromLatin1(e.section), QString::fromLatin1(e.key), e.defaultText);
            } catch (const VbError& err) {
                // A store that fails for one row is likely to fail for the rest, and without the
                // flag each row would produce its own message.
                if (!reported)
                    reportToGlobalErrorHandler(err.description(), err.number(), line,
                                               QStringLiteral("subLoadRegistrySettings"));
                reported = true;
                // The default takes the place of the text, so the conversion and the path rule
                // below run in the same way as for a stored value.
                text = e.defaultText;
            }
            try {
                // Should a stored "abc" for PrintCopies fail to convert, the handler sets the
                // field from its default "1" instead.
                settingsstore::setFieldFromText(e, text);
            } catch (const VbError&) {
                settingsstore::setFieldFromText(e, e.defaultText);
            }
            // Has to follow the conversion, because it inspects and may replace the text just put
            // into the field.
            applyPathRule(e);
        } catch (...) {
            // only a default that does not convert could land here; the field keeps its value
        }
    }
}

void subSaveRegistrySettings()
{
    // A key that cannot be written keeps its stored value; the others are still written. Only the first
    // failure is reported.
    bool reported = false;
    // Counted as in loading, so the same number names the same row in both reports.
    int32_t line = 0;
    for (const Entry& e : settingsstore::table()) {
        ++line;
        try {
            // Writes the field's current value even when it equals the default, so after a full
            // save a later change of a default in the table does not reach this user.
            subRegSaveSetting(QString::fromLatin1(e.section), QString::fromLatin1(e.key), settingsstore::fieldText(e));
        } catch (const VbError& err) {
            if (!reported)
                reportToGlobalErrorHandler(err.description(), err.number(), line,
                                           QStringLiteral("subSaveRegistrySettings"));
            reported = true;
        }
        // Runs after the write, and also when the write failed. A field holding "app.path" is
        // therefore stored in that short form, while the record in memory receives the real
        // folder, which the next save will store.
        ignoringErrors([&] { applyPathRule(e); });
    }
    // Flushed once after all rows, even if some of them failed, so that the values that were
    // accepted are still passed on. A failure here is reported only when no row failed before it,
    // with a line one past the last row.
    try {
        subRegFlushSettings();
    } catch (const VbError& err) {
        if (!reported)
            reportToGlobalErrorHandler(err.description(), err.number(), line + 1,
                                       QStringLiteral("subSaveRegistrySettings"));
    }
}

void subLoadSettings() { subLoadRegistrySettings(); }
// Call this only after subLoadSettings(). Before that the records hold their initial values, and
// AllowTip, for example, would be stored as 0 over the user's choice.
void subSaveSettings() { subSaveRegistrySettings(); }
