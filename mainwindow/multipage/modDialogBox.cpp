/*
 * Runs a Qt file dialog with an options panel built in and returns the path the user settles on.
 * The filter text is first turned into a NUL-separated form, from which patterns, default
 * extensions and type numbers are worked out by position. While the dialog is open, a module-wide
 * pointer lets the free functions reach it, and its signals keep name box, panel and file type in
 * step. The panel belongs to the caller: it is lent to the dialog's layout and handed back before
 * the dialog goes away.
 */
#include "mainwindow/multipage/modDialogBox.h"
#include "controls/ocroption/ucOcrOption.h"
#include "foundation/files/FileHelpers.h"
#include "core/Interaction.h"
#include "mainwindow/multipage/frmDialogExtension.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScreen>

namespace dialogbox {
namespace {
// Module state: one dialog at a time.
struct State {
    // Set only after the dialog is fully prepared and cleared before it is destroyed, so a
    // non-null value can be used.
    OutputFileDialog* dialog = nullptr;
    // Stays after the dialog closes; the one-argument fncFilterIndexForFile searches this last
    // filter.
    QString prepared;
    bool open = false;
};
State& state()
{
    static State s;
    return s;
}
constexpr QChar kNul(0);
}

QString& rememberedSelection()
{
    static QString remembered;
    return remembered;
}

OutputFileDialog* currentDialog() { return state().dialog; }

// A text of 5 characters gets 255 NULs, one of 259 gets a single NUL, and one of 260 grows to 262.
// The separators are what fncCurrentFilterPattern splits on and fncFilterIndexForFile counts.
QString prepareFilter(const QString& filter)
{
    QString text = filter;
    text.replace(QLatin1Char('|'), kNul);
    if (text.size() > 259)
        text += QString(2, kNul);
    else
        text += QString(260 - text.size(), kNul);
    return text;
}

QString stripTypedExtension(const QString& typed)
{
    if (typed.size() <= 4)
        return typed;
    // Takes the first dot among the last five characters. For "report.pdf" the tail is "t.pdf"
    // with the dot at 1, so 10 - 5 + 1 = 6 characters remain: "report". With two dots in the tail
    // both parts go: "x.a.b" becomes "x".
    const qsizetype dot = typed.right(5).indexOf(QLatin1Char('.'));
    if (dot < 0)
        return typed;
    return typed.left(typed.size() - 5 + dot);
}

QString defaultExtensionOf(const QString& pattern) { return pattern.size() > 2 ? pattern.mid(2) : QString(); }

QString withTypeExtension(const QString& path, const QString& pattern)
{
    if (path.isEmpty() || pattern.size() <= 2)
        return path;
    // Only the file name is tested, so a dot in a folder name does not count. Any dot in the name
    // does: "v1.2" is left without the type's extension.
    if (QFileInfo(path).fileName().contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + defaultExtensionOf(pattern);
}

// Works in two beats. A path that differs from the remembered text is only stored and yields
// nothing; a call with that same path then yields the item's text and stores it instead. With
// nothing remembered, "/d" returns "", the next "/d" with item "sub" returns "sub", and "/d/sub"
// after that returns "" again.
QString selectedItemName(const QString& path, bool hasItem, const QString& itemText, QString& remembered)
{
    if (path.compare(remembered, Qt::CaseInsensitive) != 0) {
        remembered = path;
        return {};
    }
    if (!hasItem)
        return {};
    const QString text = itemText.left(260);
    if (text.size() > 1) {
        remembered = text;
        return text;
    }
    // An item text of one character or none is not used, and forgetting the path makes the next
    // call start over.
    remembered.clear();
    return {};
}

OutputFileDialog::OutputFileDialog(QWidget* owner, const QString& title, const QString& vbFilter, bool openDialog,
                                   frmDialogExtension* panel)
    : QFileDialog(owner, title), m_prepared(prepareFilter(vbFilter)), m_open(openDialog), m_panel(panel)
{
    setObjectName(QStringLiteral("OutputFileDialog"));
    // Has to come before the lookups below: nameBox, typeBox and fileList search for the child
    // widgets of Qt's own dialog, which a native dialog would not offer.
    setOption(QFileDialog::DontUseNativeDialog, true);
    // The replace question goes through the interaction seam (accept below).
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setOption(QFileDialog::HideNameFilterDetails, true);
    setAcceptMode(openDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(openDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = convertDialogFilter(vbFilter);
    if (!filters.isEmpty())
        setNameFilters(filters);
    setDefaultSuffix(defaultExtensionOf(fncCurrentFilterPattern(m_prepared, 0)));
    placePanel();

    // The handlers are connected last, so the filters and layout set above do not trigger them. A
    // later chooseType that changes the type does.
    if (QComboBox* types = typeBox())
        connect(types, &QComboBox::currentIndexChanged, this, [this] { onTypeChange(); });
    // Every change of the shown folder (navigation, the look-in box, a typed folder, setDirectory) moves
    // the model's root; the dialog's own directoryEntered misses the programmatic ones.
    if (auto* model = findChild<QFileSystemModel*>())
        connect(model, &QFileSystemModel::rootPathChanged, this, [this] { onFolderChange(); });
    if (QAbstractItemView* list = fileList(); list && list->selectionModel())
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { onSelectionChange(); });
}

// Covers a dialog that is destroyed without having gone through done; the panel would otherwise be
// deleted as its child.
OutputFileDialog::~OutputFileDialog() { givePanelBack(); }

// These three lookups rely on the object names Qt gives its inner widgets. They return null when
// no such child exists, so callers check the result.
QLineEdit* OutputFileDialog::nameBox() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
QComboBox* OutputFileDialog::typeBox() const { return findChild<QComboBox*>(QStringLiteral("fileTypeCombo")); }
QAbstractItemView* OutputFileDialog::fileList() const
{
    return findChild<QAbstractItemView*>(QStringLiteral("listView"));
}

int OutputFileDialog::currentTypeIndex() const
{
    const QComboBox* types = typeBox();
    return types ? types->currentIndex() : 0;
}

void OutputFileDialog::chooseType(int index0)
{
    const QStringList filters = nameFilters();
    if (index0 >= 0 && index0 < filters.size())
        selectNameFilter(filters.at(index0));
}

void OutputFileDialog::placePanel()
{
    if (!m_panel)
        return;
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (grid) {
        // Using the row count as the row number opens a new row below the dialog's controls, and
        // the panel spans every column. Adding it to the layout also makes it a child of the
        // dialog.
        grid->addWidget(m_panel, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignLeft | Qt::AlignTop);
    } else {
        m_panel->setParent(this);
    }
    // The file list grows with the panel so the dialog's own controls keep their room.
    if (QAbstractItemView* list = fileList())
        list->setMinimumHeight(list->minimumHeight() + 50);
    m_panel->show();
    m_panelPlaced = true;
    const QSize hint = sizeHint();
    // The panel's height comes on top of the larger of present and hinted height: 400 and 450 with
    // a panel of 120 give 570.
    resize(std::max(width(), hint.width()), std::max(height(), hint.height()) + m_panel->height());
    // Centred on the screen, as the dialog is placed when it opens.
    if (QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
}

// May run twice, from done and then from the destructor; the placed flag turns the second call
// into nothing. Clearing the parent takes the panel out of Qt's child deletion, so the caller gets
// it back hidden and still alive.
void OutputFileDialog::givePanelBack()
{
    if (!m_panelPlaced || !m_panel)
        return;
    m_panelPlaced = false;
    m_panel->hide();
    if (layout())
        layout()->removeWidget(m_panel);
    m_panel->setParent(nullptr);
}

void OutputFileDialog::onTypeChange()
{
    QLineEdit* name = nameBox();
    // The text is read before the suffix changes and written back at the end, so the user's base
    // name survives the switch of type.
    const QString typed = stripTypedExtension(name ? name->text() : QString());
    const QString pattern = fncCurrentFilterPattern(m_prepared, currentTypeIndex());
    if (m_panel) {
        // Only the first pattern of the type decides: "*.tif;*.tiff;*.pdf" counts as TIFF, a list
        // starting with "*.tiff" does not.
        const bool tiff = pattern.compare(QLatin1String("*.tif"), Qt::CaseInsensitive) == 0;
        m_panel->PicTiff->setVisible(tiff);
        // Only PDF pages carry searchable text.
        m_panel->picOcr->setVisible(!tiff);
    }
    // A type without a usable extension leaves the previous default suffix in force.
    if (pattern.size() > 2)
        setDefaultSuffix(defaultExtensionOf(pattern));
    if (name)
        name->setText(typed);
}

void OutputFileDialog::onFolderChange()
{
    if (QLineEdit* name = nameBox())
        name->clear();
}

void OutputFileDialog::onSelectionChange()
{
    // Returns "" while the dialog is still being prepared, because the module pointer is not set
    // yet; the name box is then left alone.
    const QString name = fncSelectedItemName();
    if (!name.isEmpty())
        if (QLineEdit* box = nameBox())
            box->setText(name);
}

void OutputFileDialog::accept()
{
    if (!m_open) {
        const QStringList files = selectedFiles();
        const QFileInfo info(files.value(0));
        if (!files.isEmpty() && info.isFile()) {
            const QString prompt =
                QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(info.fileName());
            // Any answer but Yes returns without closing, so the user can pick another name. A
            // folder is not a file and passes to the base class without the question.
            if (MsgBox(prompt, vbmsg::vbYesNo | vbmsg::vbExclamation, windowTitle(), this) != vbmsg::vbYes)
                return;
        }
    }
    QFileDialog::accept();
}

void OutputFileDialog::done(int result)
{
    // Accepting and cancelling both end here, so the panel is detached before the dialog reports
    // its result.
    givePanelBack();
    QFileDialog::done(result);
}
}  // namespace dialogbox

using dialogbox::OutputFileDialog;

// Descriptions and patterns alternate, so type n has its pattern at part 2n + 1. In
// "TIFF|*.tif;*.tiff|PDF|*.pdf", once prepared, type 0 reads part 1 and is cut to "*.tif", and
// type 1 reads part 3, "*.pdf". An index past the last type gives an empty text.
QString fncCurrentFilterPattern(const QString& preparedFilter, int typeIndex)
{
    if (typeIndex < 0)
        return {};
    const QStringList parts = preparedFilter.split(QChar(0));
    QString pattern = parts.value(2 * typeIndex + 1);
    const qsizetype semi = pattern.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        pattern.truncate(semi);
    return pattern;
}

QString fncCurrentFilterPattern()
{
    const OutputFileDialog* dlg = dialogbox::currentDialog();
    if (!dlg)
        return {};
    return fncCurrentFilterPattern(dlg->preparedFilter(), dlg->currentTypeIndex());
}

QString fncSelectedItemName()
{
    OutputFileDialog* dlg = dialogbox::currentDialog();
    if (!dlg)
        return {};
    const QLineEdit* name = dlg->nameBox();
    const QString typed = name ? name->text() : QString();
    const QString dir = dlg->directory().absolutePath();
    // With an empty name box the folder itself is the path, otherwise the typed name is joined to
    // it. That path is what the two-beat rule compares.
    const QString path = typed.isEmpty() ? dir : QDir(dir).filePath(typed);
    bool hasItem = false;
    QString itemText;
    if (const QAbstractItemView* list = dlg->fileList(); list && list->selectionModel()) {
        const QModelIndexList rows = list->selectionModel()->selectedRows(0);
        if (!rows.isEmpty()) {
            hasItem = true;
            itemText = rows.first().data(Qt::DisplayRole).toString();
        }
    }
    return dialogbox::selectedItemName(path, hasItem, itemText, dialogbox::rememberedSelection());
}

// Looks at the text right after each NUL and turns the count of earlier NULs into a type number.
// In "TIFF|*.tif|PDF|*.pdf", prepared, "*.pdf" follows the third NUL, so two came before and the
// result is 1 + 2 / 2 = 2. The match is by prefix: "a.tif" also fits a type that begins with
// "*.tiff".
int32_t fncFilterIndexForFile(const QString& preparedFilter, const QString& fileName)
{
    const QString pattern = QStringLiteral("*.") + fncGetExtension(fileName);
    int nulsBefore = 0;
    for (qsizetype i = 0; i < preparedFilter.size(); ++i) {
        if (preparedFilter.at(i) != QChar(0))
            continue;
        if (QStringView(preparedFilter).mid(i + 1).startsWith(pattern, Qt::CaseInsensitive))
            return 1 + nulsBefore / 2;
        ++nulsBefore;
    }
    return 0;
}

int32_t fncFilterIndexForFile(const QString& fileName)
{
    return fncFilterIndexForFile(dialogbox::state().prepared, fileName);
}

QString fncShowFileDialogEx(const QString& initialName, const QString& filter, int32_t& filterIndex,
                            const QString& title, int16_t open, frmDialogExtension* panel, int16_t showAppendGroup)
{
    auto& st = dialogbox::state();
    st.dialog = nullptr;
    st.open = open != 0;
    st.prepared = dialogbox::prepareFilter(filter);
    // The initial name chooses the type only when the caller gave none. If no type fits, the index
    // stays 0 and the dialog keeps its first type.
    if (!initialName.isEmpty() && filterIndex == 0)
        filterIndex = fncFilterIndexForFile(st.prepared, initialName);

    // The panel's set-up runs before anything is shown; its error reaches the caller.
    if (panel && !panel->isSetUp())
        panel->subSetUp();
    if (panel)
        panel->picAppendMode->setVisible(showAppendGroup == -1);

    OutputFileDialog dlg(QApplication::activeWindow(), title, filter, st.open, panel);
    if (filterIndex > 0)
        dlg.chooseType(filterIndex - 1);
    // Not the working directory: the folder of the last document of this kind, or the listed folder.
    dlg.setDirectory(dialogfolder::startFolder(filter));
    // Must follow setDirectory, since a change of folder empties the name box.
    if (!initialName.isEmpty())
        dlg.selectFile(initialName);
    // Published only now, so selection changes during the set-up above neither fill the name box
    // nor touch the remembered text.
    st.dialog = &dlg;
    // Declared after the dialog and therefore destroyed before it: the module pointer is cleared
    // while the dialog still exists, also when an exception leaves this function.
    struct Reset {
        ~Reset() { dialogbox::state().dialog = nullptr; }
    } reset;

    const int answer = ui().execModal(dlg);
    const QStringList files = dlg.selectedFiles();
    // Written back before the cancel check, so the caller learns the last selected type even when
    // no path is returned.
    filterIndex = dlg.currentTypeIndex() + 1;
    if (answer != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
        return {};
    if (QFileInfo(files.first()).isDir())
        return {};
    const QString chosen =
        dialogbox::withTypeExtension(files.first(), fncCurrentFilterPattern(st.prepared, dlg.currentTypeIndex()));
    // Reached only with a real choice; cancelling or picking a folder leaves the remembered folder
    // as it was.
    dialogfolder::remember(filter, chosen);
    return chosen;
}
