#pragma once
// The output file dialog of the multipage writer: a non-native file dialog with the options panel
// frmDialogExtension below its own controls. While it is open it keeps the name box in step with the
// chosen file type (a type change strips the typed extension and sets the type's default one), shows the
// panel's compression row only for "*.tif" types, empties the name box when another folder is opened and
// puts a selected folder's name into it. The dialog is shown through the interaction seam (execModal),
// so a test can drive it.
#include <QFileDialog>
#include <QString>

class frmDialogExtension;
class QComboBox;
class QLineEdit;
class QAbstractItemView;

// Returns the chosen path, "" when the dialog was cancelled. open nonzero: the open dialog (the file must
// exist); zero: the save dialog (asks before replacing a file). showAppendGroup -1 shows the panel's
// append group. filterIndex: 1-based type to start with, 0 for the first (or the initial name's) type;
// it comes back as the type chosen. An error of the panel's set-up reaches the caller.
QString fncShowFileDialogEx(const QString& initialName, const QString& filter, int32_t& filterIndex,
                            const QString& title, int16_t open, frmDialogExtension* panel, int16_t showAppendGroup);

// The first pattern of the type selected in the open dialog ("*.tif" for "*.tif;*.tiff;*.pdf"), "" for
// none. The pure form works on a prepared filter text and a 0-based type.
QString fncCurrentFilterPattern();
QString fncCurrentFilterPattern(const QString& preparedFilter, int typeIndex);
// The name to put into the name box on a selection change, or "" (see the rule in the .cpp).
QString fncSelectedItemName();
// The 1-based type whose pattern list begins with "*." and the name's extension; 0 when none does.
int32_t fncFilterIndexForFile(const QString& fileName);
int32_t fncFilterIndexForFile(const QString& preparedFilter, const QString& fileName);

namespace dialogbox {
// The caller's "Desc|pattern|..." filter with every "|" a NUL, padded with NULs to 260 characters (two
// NULs appended when longer than 259).
QString prepareFilter(const QString& filter);
// The name box's text after a type change: an extension within the last five characters is cut off
// ("report.pdf" -> "report", "a.b.tif" -> "a.b"); texts of four characters or less stay.
QString stripTypedExtension(const QString& typed);
// The accepted path with the type's extension added when the name has none and the pattern is longer
// than two characters ("report" + "*.pdf" -> "report.pdf").
QString withTypeExtension(const QString& path, const QString& pattern);
// The default extension a type sets ("tif" for "*.tif"), "" for a pattern of two characters or less.
QString defaultExtensionOf(const QString& pattern);
// The selection rule with its inputs spelled out: path is the dialog's current path, itemText the
// display text of the first selected item of the file list (hasItem false when none or no list).
// remembered is the text kept between calls.
QString selectedItemName(const QString& path, bool hasItem, const QString& itemText, QString& remembered);
// The text remembered by fncSelectedItemName (kept for the whole run).
QString& rememberedSelection();

// The dialog itself, exposed so that tests and the seam can drive it.
class OutputFileDialog : public QFileDialog {
    Q_OBJECT
public:
    OutputFileDialog(QWidget* owner, const QString& title, const QString& vbFilter, bool openDialog,
                     frmDialogExtension* panel);
    ~OutputFileDialog() override;

    QLineEdit* nameBox() const;
    QComboBox* typeBox() const;
    QAbstractItemView* fileList() const;
    // 0-based type selected in the type box.
    int currentTypeIndex() const;
    // Selects a type as the user would, with the type-change behaviour.
    void chooseType(int index0);
    QString preparedFilter() const { return m_prepared; }

    void accept() override;
    void done(int result) override;

private:
    void onTypeChange();
    void onFolderChange();
    void onSelectionChange();
    void placePanel();
    void givePanelBack();

    QString m_prepared;
    bool m_open;
    frmDialogExtension* m_panel;
    bool m_panelPlaced = false;
};

// The dialog that is open (nullptr when none); the module state serves one dialog at a time.
OutputFileDialog* currentDialog();
}
