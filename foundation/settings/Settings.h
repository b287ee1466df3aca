#pragma once
// The program's settings records: one program-wide record per section of the settings store, loaded once
// at start-up (subLoadSettings) and written once at shutdown (subSaveSettings). Between the two, every
// part of the program reads and changes them in memory only. Field names are the stored key names.
#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

// The searchable-text choice of a place that makes PDFs, in sections "Save", "SaveSingle" and "Twain" as
// keys "Ocr.AddText" and "Ocr.Languages": off by default; the languages as the recogniser names its data
// ("eng", several at once as "eng+deu").
struct OcrSettingsRecord {
    uint8_t AddText = 0;
    QString Languages = QStringLiteral("eng");
};

// Section "Print".
struct PrintSettingsRecord {
    int32_t PrinterIndex = 0;
    int32_t PrintPaperSize = 0;
    uint8_t PrintUnits = 0;
    double PrintLeft = 0;
    double PrintTop = 0;
    int32_t PrintCopies = 0;
    double PrintScale = 0;
    uint8_t PrintOrientation = 0;
    bool PrintFit = false;
    bool PrintCentre = false;
};

// Section "Capture".
struct CaptureSettingsRecord {
    int16_t ScreenType = 0;
    QString GenericName;
    QString folderPath;
};

// Section "Twain".
struct TwainSettingsRecord {
    uint8_t OptionAcquireType = 0;
    uint8_t OptionSaveType = 0;
    QString GenericName;
    int16_t singleIndex = 0;
    int16_t MultipageIndex = 0;
    uint8_t Overwrite = 0;
    QString folderPath;
    OcrSettingsRecord Ocr;
};

// Sections "Screensaver" and "Greeting".
struct BuilderSettingsRecord {
    uint8_t ProcessTaskBasket = 0;
    int16_t Quality = 0;
};

// Section "SlideShow".
struct SlideShowSettingsRecord {
    int32_t bgColor = 0;
    int16_t Interval = 0;
    uint8_t ProcessTaskBasket = 0;
    int16_t Quality = 0;
};

// Section "Edit": default option values of the editing tasks, one nested record per task.
struct EditResizeOptions {
    uint8_t OptionType = 0;
    uint8_t RetainRatio = 0;
    uint8_t Resample = 0;
    int16_t percentage = 0;
};
struct EditCanvasOptions {
    int32_t BackColor = 0;
    int16_t Top = 0;
    int16_t Left = 0;
    int16_t Right = 0;
    int16_t Bottom = 0;
};
struct EditRotateOptions {
    int16_t Degree = 0;
    uint8_t Resample = 0;
    int32_t BackColor = 0;
};
struct EditColourOptions {  // Contrast and Brightness
    int16_t Value = 0;
    uint8_t AllowRed = 0;
    uint8_t AllowGreen = 0;
    uint8_t AllowBlue = 0;
};
struct EditBlurOptions {
    int16_t Value = 0;
};
struct EditSharpenOptions {
    uint8_t Value = 0;
};
struct EditCropOptions {
    uint8_t OptionType = 0;
    uint8_t RegionType = 0;
};
struct EditTextOptions {
    QString Text;
    uint8_t AllowTransparent = 0;
    int32_t Backgroundcolor = 0;
    int16_t Filter = 0;
    int16_t TextPosition = 0;
    int16_t fontFamily = -1;  // position in the font list; -1: the desktop's sans-serif family
    int16_t Fontsize = 0;
    int32_t FontColor = 0;
    uint8_t AllowFontBold = 0;
    uint8_t AllowFontItalic = 0;
    uint8_t AllowFontUnderline = 0;
    int16_t Angle = 0;
    uint8_t OptTextAlignment = 0;
    uint8_t OptTextOrientation = 0;
};
struct EditFlipOptions {
    uint8_t OptionType = 0;
};
struct EditWatermarkOptions {
    uint8_t AllowTransparent = 0;
    int16_t Style = 0;
    int32_t Backgroundcolor = 0;
    int16_t Transparency = 0;
    QString lastFile;
};
struct EditFrameOptions {
    uint8_t Style = 0;
    int16_t FrameSize = 0;
    int32_t FrameColor = 0;
    int16_t FrameImage = 0;
    uint8_t ResizeCanvas = 0;
};
struct EditMaskOptions {
    int16_t MaskIndex = 0;
    uint8_t AllowTransparent = 0;
    int16_t Transparency = 0;
};
struct EditShadowOptions {
    int16_t ShadowIndex = 0;
};
struct EditSettingsRecord {
    EditResizeOptions Resize;
    EditCanvasOptions Canvas;
    EditRotateOptions Rotate;
    EditColourOptions Contrast;
    EditColourOptions Brightness;
    EditBlurOptions Blur;
    EditSharpenOptions Sharpen;
    EditCropOptions Crop;
    EditTextOptions Text;
    EditFlipOptions Flip;
    EditWatermarkOptions Watermark;
    EditFrameOptions Frame;
    EditMaskOptions Mask;
    EditShadowOptions Shadow;
};

// Section "SaveSingle": single-page output options.
struct SaveSingleSettingsRecord {
    uint8_t FileType = 0;
    int16_t compression = 0;
    int16_t colorFormat = 0;
    QString Suffix;
    QString Prefix;
    QString Separator1;
    QString Separator2;
    int16_t OptionNaming = 0;
    QString GenericName;
    QString GenericIdentityToken;
    uint8_t OptionDestinationFolder = 0;
    QString DestinationFolderPath;
    uint8_t Overwrite = 0;
    bool save = false;
    uint8_t ImportIPTC = 0;
    uint8_t ImportEXIF = 0;
    QString IPTCFile;
    QString EXIFFile;
    uint8_t ProcessEditingList = 0;
    OcrSettingsRecord Ocr;
};

// Section "Window": loaded and saved, used by nothing else. Width and Height are in twips.
struct WindowSettingsRecord {
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t State = 0;
};

// Section "Preview".
struct PreviewSettingsRecord {
    uint8_t fit = 0;
    uint8_t viewType = 0;
};

// Section "Divider": splitter positions.
struct DividerSettingsRecord {
    int16_t mainContainer = 0;
    int16_t rightContainer = 0;
    int16_t leftContainer = 0;
    int16_t viewContainer = 0;
};

// Section "Folder": the file list. FullRowSelect is not stored; it is False at every start-up.
struct FolderSettingsRecord {
    int32_t view = 0;
    int16_t columnWidth1 = 0;
    int16_t columnWidth2 = 0;
    int16_t columnWidth3 = 0;
    int16_t columnWidth4 = 0;
    int16_t columnWidth5 = 0;
    int16_t columnWidth6 = 0;
    int16_t columnWidth7 = 0;
    int16_t columnWidth8 = 0;
    bool FullRowSelect = false;
    int16_t ThumbnailWidth = 0;
    int16_t ThumbnailHeight = 0;
    uint8_t FileSize = 0;
};

// Section "Queue": the basket list. FullRowSelect is not stored; it is False at every start-up.
struct QueueSettingsRecord {
    int16_t columnWidth1 = 0;
    int16_t columnWidth2 = 0;
    int16_t columnWidth3 = 0;
    int16_t columnWidth4 = 0;
    int16_t columnWidth5 = 0;
    bool FullRowSelect = false;
    int16_t ThumbnailWidth = 0;
    int16_t ThumbnailHeight = 0;
    int32_t Compression = 0;
    int32_t colorFormat = 0;
    QString savedPath;
};

// Section "metadata": column widths of the EXIF and IPTC lists.
struct MetadataSettingsRecord {
    int16_t EXIFcolumnWidth1 = 0;
    int16_t EXIFcolumnWidth2 = 0;
    int16_t IPTCcolumnWidth1 = 0;
    int16_t IPTCcolumnWidth2 = 0;
};

// Section "Save": options of a new multipage document.
struct SaveSettingsRecord {
    int16_t compression = 0;
    int16_t colorFormat = 0;
    uint8_t AppendMode = 0;
    uint8_t OutputMode = 0;
    uint8_t ProcessEditingList = 0;
    OcrSettingsRecord Ocr;
};

// Section "Pipeline": how basket runs spread page work over the cores. Workers 0 means one per core,
// 1 the sequential road on the window's thread; MemoryBudgetMB bounds the decoded pixels in flight, 0 a
// quarter of the memory the program may use (512 MB to 4 GB).
struct PipelineSettingsRecord {
    int16_t Workers = 0;
    int32_t MemoryBudgetMB = 0;
};

// Section "Desktop": what the program shares with the desktop. WriteThumbnailCache: the thumbnails the
// listing makes are written to the desktop's shared thumbnail cache (they are read from it either way).
struct DesktopSettingsRecord {
    bool WriteThumbnailCache = true;
};

extern PrintSettingsRecord PrintSettings;
extern CaptureSettingsRecord CaptureSettings;
extern TwainSettingsRecord TwainSettings;
extern BuilderSettingsRecord ScreensaverSettings;
extern BuilderSettingsRecord GreetingSettings;
extern SlideShowSettingsRecord SlideShowSettings;
extern EditSettingsRecord EditSettings;
extern SaveSingleSettingsRecord SaveSingleSettings;
extern uint8_t AllowTip;  // section "General", key "allowTip"
extern WindowSettingsRecord WindowSettings;
extern QString BrowsePath;  // section "Browse", key "browsePath"
extern PreviewSettingsRecord PreviewSettings;
extern DividerSettingsRecord DividerSettings;
extern FolderSettingsRecord FolderSettings;
extern QueueSettingsRecord QueueSettings;
extern MetadataSettingsRecord MetadataSettings;
extern SaveSettingsRecord SaveSettings;
extern PipelineSettingsRecord PipelineSettings;
extern DesktopSettingsRecord DesktopSettings;

// Fills every record from the settings store. A missing value, or one that does not convert to its
// field's type, takes that key's default; the rest still load. FullRowSelect is never touched.
void subLoadSettings();
// Writes every record to the settings store.
void subSaveSettings();
void subLoadRegistrySettings();
void subSaveRegistrySettings();

// The stored text of one value of the program's settings, or the default. Raises VbError with the
// registry routines' numbers (see Registry.h) on a blank section or key, an unreadable section or a
// value that is not text.
QString fncRegGetSetting(const QString& section, const QString& key, const QString& defaultValue);
// Stores one value, creating the section when needed; raises as fncRegGetSetting does.
void subRegSaveSetting(const QString& section, const QString& key, const QString& value);
// Makes the values stored so far durable (the store may defer writing); raises "Could not set key value".
void subRegFlushSettings();

// Path of a user folder by its classic id (39 = My Pictures), ending in "/"; "" when unknown.
QString fncGetSpecialFolder(int32_t folderId);
constexpr int32_t CSIDL_MYPICTURES = 39;

// The settings table: one row per stored key, in load and save order.
namespace settingsstore {
enum class FieldType { Boolean, Byte, Integer, Long, Double, String };
enum class PathRule { None, CaptureFolder, TwainFolder, PlainFolder };
using FieldRef = std::variant<bool*, uint8_t*, int16_t*, int32_t*, double*, QString*>;
struct Entry {
    const char* section;
    const char* key;
    FieldType type;
    FieldRef field;
    QString defaultText;
    PathRule path = PathRule::None;
};
// Built on every call, since the path and window defaults depend on the user's folders and screen.
std::vector<Entry> table();
// The text form of a field, and the conversion of a stored text into it (VbError 6 or 13 on bad text).
QString fieldText(const Entry& e);
void setFieldFromText(const Entry& e, const QString& text);
}
