#pragma once
// The keyed list view used by every list of the program (file list, basket, task lists, metadata lists,
// shortcut list). One model holds the rows; a report view (QTreeView, columns) and an icon view (QListView)
// show the same rows with one shared selection, so switching the view keeps the selection.
//
// Rows are ListItem objects owned by the list: a pointer stays valid until the row is removed or the
// list cleared. Positions (Index) are 1-based, as are column and sub-item numbers. Keys are unique within
// one list and compare exactly; an empty key means "no key" and may repeat. Adding a row whose key is
// taken raises VbError 35602 ("Key is not unique in collection"), which callers trap.
#include "core/VbError.h"
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class QAbstractItemView;
class QMimeData;
class QTreeView;
class QListView;
class QStackedLayout;
class QAbstractItemModel;
class QItemSelectionModel;
class QModelIndex;
class ListView;
class ListViewModel;

namespace lvw {
enum View : int { lvwIcon = 0, lvwSmallIcon = 1, lvwList = 2, lvwReport = 3 };
enum SortOrder : int { lvwAscending = 0, lvwDescending = 1 };
// Extended-style bits (the classic list-view values), see ListView::extendedStyle.
enum ExtendedStyle : unsigned {
    lvsGridLines = 0x1,
    lvsFullRowSelect = 0x20,
};
// Error numbers of the keyed collections (the same numbers as core/VbError.h).
enum Error : int {
    errIndexOutOfBounds = vb::errIndexOutOfBounds,
    errElementNotFound = vb::errElementNotFound,
    errKeyNotUnique = vb::errKeyNotUnique,
};
}

// Pictures by unique key: the icon and thumbnail lists of the program. Lists that show it repaint when
// it changes.
class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QSize imageSize = QSize(16, 16), QObject* parent = nullptr);

    QSize ImageSize() const { return m_size; }
    void setImageSize(QSize s);

    int Count() const { return int(m_keys.size()); }
    // Adds a picture; raises 35602 when the key is taken (an empty key is allowed and never found).
    // Returns the 1-based index.
    int Add(const QString& key, const QPixmap& picture);
    bool Exists(const QString& key) const { return !key.isEmpty() && m_byKey.contains(key); }
    // The picture of a key; a null pixmap when there is none.
    QPixmap Picture(const QString& key) const;
    QString Key(int index) const;  // 1-based; raises 35600 outside 1..Count
    QStringList Keys() const { return m_keys; }
    // Removes the picture of the key; raises 35601 when there is none.
    void Remove(const QString& key);
    void Clear();

Q_SIGNALS:
    void changed();

private:
    QSize m_size;
    QStringList m_keys;
    QHash<QString, QPixmap> m_byKey;
    std::vector<QPixmap> m_unkeyed;
};

// One row of a list view.
class ListItem {
public:
    const QString& Key() const { return m_key; }
    // Raises 35602 when another row of the list has the key.
    void setKey(const QString& key);
    const QString& Text() const { return m_text; }
    void setText(const QString& text);
    // The caller's free text (the basket keeps the load path here).
    const QString& Tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    // Sub-item i (1-based) is the text of column i + 1; "" when never set.
    QString SubItem(int i) const;
    void setSubItem(int i, const QString& text);
    int SubItemCount() const { return int(m_subItems.size()); }
    // Keys into the list's small-icon and large-icon image lists.
    const QString& SmallIcon() const { return m_smallIcon; }
    void setSmallIcon(const QString& key);
    const QString& Icon() const { return m_icon; }
    void setIcon(const QString& key);
    const QString& ToolTipText() const { return m_toolTip; }
    void setToolTipText(const QString& t) { m_toolTip = t; }

    int Index() const { return m_index; }  // 1-based position in the list
    bool Selected() const;
    void setSelected(bool on);
    void EnsureVisible();
    ListView* list() const { return m_list; }

private:
    friend class ListView;
    friend class ListViewModel;
    ListItem(ListView* owner) : m_list(owner) {}
    void changed(int column0);

    ListView* m_list;
    int m_index = 0;
    QString m_key, m_text, m_tag, m_smallIcon, m_icon, m_toolTip;
    QStringList m_subItems;
};

class ListView : public QWidget {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    // --- rows
    // Inserts a row at the 1-based position (0 or Count() + 1 appends); in a sorted list the row takes
    // its sorted place instead. Raises 35602 on a taken key, 35600 on a position beyond Count() + 1.
    ListItem* Add(int index = 0, const QString& key = {}, const QString& text = {}, const QString& icon = {},
                  const QString& smallIcon = {});
    int Count() const { return int(m_rows.size()); }
    // Row at the 1-based position; raises 35600 outside 1..Count.
    ListItem* Item(int index) const;
    // Row with the key; raises 35601 when there is none.
    ListItem* Item(const QString& key) const;
    // Row with the key, or nullptr.
    ListItem* find(const QString& key) const;
    void Remove(int index);
    void Remove(const QString& key);
    void Clear();

    // --- columns (report view)
    // Appends a column header; width in pixels. Returns its 1-based index.
    int AddColumn(const QString& text, int width = 100, Qt::Alignment alignment = Qt::AlignLeft);
    int ColumnCount() const { return int(m_columns.size()); }
    QString ColumnText(int column) const;  // 1-based
    int ColumnWidth(int column) const;     // 1-based, pixels
    void setColumnWidth(int column, int width);
    // Widens a column of the report view to fit its header, texts and pictures, up to maxWidth; never
    // narrows it, and leaves a column the user has sized (by its header divider) as the user left it.
    // True when the width changed.
    bool fitColumnToContents(int column, int maxWidth);
    bool columnSizedByUser(int column) const;
    void ClearColumns();
    bool HideColumnHeaders() const;
    void setHideColumnHeaders(bool hide);

    // --- view and pictures
    lvw::View View() const { return m_view; }
    void setView(lvw::View v);
    ImageList* Icons() const { return m_icons; }  // large icons (icon view)
    void setIcons(ImageList* list);
    ImageList* SmallIcons() const { return m_smallIcons; }  // report, list and small-icon views
    void setSmallIcons(ImageList* list);

    // --- selection
    bool MultiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool on);
    // The current row (the one with the focus) when it is selected, else the first selected row.
    ListItem* SelectedItem() const;
    // Makes the row current and selected (nullptr clears the current row).
    void setSelectedItem(ListItem* item);
    QList<ListItem*> SelectedItems() const;  // in list order
    int SelectedCount() const;
    void selectAll();
    void clearSelection();
    ListItem* currentItem() const;

    // --- sorting: by the text of column SortKey + 1 (0 = the row text), case-insensitive, stable
    int SortKey() const { return m_sortKey; }
    void setSortKey(int column0);
    lvw::SortOrder SortOrder() const { return m_sortOrder; }
    void setSortOrder(lvw::SortOrder o);
    // While True the rows are kept in order: setting it sorts, and added rows take their sorted place.
    bool Sorted() const { return m_sorted; }
    void setSorted(bool on);

    // --- extended styles (lvw::ExtendedStyle bits): full-row selection and grid lines of the report view
    unsigned extendedStyle() const { return m_extendedStyle; }
    void setExtendedStyle(unsigned bits);
    bool FullRowSelect() const { return (m_extendedStyle & lvw::lvsFullRowSelect) != 0; }
    void setFullRowSelect(bool on);

    // --- hit testing, drag and drop, label edit
    // Row under a point in this widget's coordinates, or nullptr.
    ListItem* HitTest(const QPoint& pos) const;
    ListItem* DropHighlight() const { return m_dropHighlight; }
    void setDropHighlight(ListItem* item);
    // Rows can be dragged out (OLEStartDrag is raised when a drag starts).
    bool dragEnabled() const { return m_dragEnabled; }
    void setDragEnabled(bool on);
    // Drops from lists of this program are accepted (OLEDragOver / OLEDragDrop are raised).
    bool dropEnabled() const { return m_dropEnabled; }
    void setDropEnabled(bool on);
    // While OLEDragDrop is raised: whether the dropped rows were dragged out of this same list.
    bool dropFromSelf() const { return m_dropFromSelf; }
    // Files dragged from other programs (text/uri-list) are accepted (FilesDropped is raised).
    bool fileDropEnabled() const { return m_fileDropEnabled; }
    void setFileDropEnabled(bool on);
    // Starts the in-place edit of the current row's text; the typed text becomes the row's text.
    void StartLabelEdit();

    // The caller's free text of the list itself (the metadata lists keep the file path here).
    QString Tag;

    // The views and the model, for layout, tests and styling.
    QTreeView* reportView() const { return m_tree; }
    QListView* iconView() const { return m_listView; }
    QAbstractItemView* activeView() const;
    QAbstractItemModel* model() const;
    QItemSelectionModel* selectionModel() const { return m_selection; }

    // MIME type of dragged rows (the row keys, one per line).
    static QString mimeType();

Q_SIGNALS:
    void ItemClick(ListItem* item);
    void ColumnClick(int column);  // 1-based
    void DblClick();
    void KeyPress(int& keyAscii);  // set keyAscii to 0 to drop the key
    void KeyUp(int keyCode, Qt::KeyboardModifiers shift);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    void GotFocus();
    void LostFocus();
    void OLEStartDrag();
    void OLEDragOver(QPoint pos);
    void OLEDragDrop(QPoint pos);
    // Local files dropped from another program, in the order it sent them.
    void FilesDropped(const QStringList& paths, QPoint pos);
    void AfterLabelEdit(ListItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ListItem;
    friend class ListViewModel;
    void renumberFrom(int pos0);
    int sortedInsertPos(const ListItem* item) const;
    void sortRows();
    QString sortText(const ListItem* item) const;
    void itemChanged(ListItem* item, int column0);
    void placeSorted(ListItem* item);
    void applyIconSizes();
    // Puts list in slot (large or small icons), following its changes instead of the old one's.
    void bindIconList(ImageList*& slot, ImageList* list);
    void applyExtendedStyle();
    bool acceptsFiles(const QMimeData* mime) const;
    QPoint toView(const QPoint& pos) const;
    QPoint fromView(const QPoint& viewportPos) const;

    struct Column {
        QString text;
        int width;
        Qt::Alignment alignment;
    };
    std::vector<std::unique_ptr<ListItem>> m_rows;
    QHash<QString, ListItem*> m_byKey;
    std::vector<Column> m_columns;
    ListViewModel* m_model = nullptr;
    QItemSelectionModel* m_selection = nullptr;
    QTreeView* m_tree = nullptr;
    QListView* m_listView = nullptr;
    QStackedLayout* m_stack = nullptr;
    ImageList* m_icons = nullptr;
    ImageList* m_smallIcons = nullptr;
    ListItem* m_dropHighlight = nullptr;
    lvw::View m_view = lvw::lvwReport;
    lvw::SortOrder m_sortOrder = lvw::lvwAscending;
    int m_sortKey = 0;
    bool m_sorted = false;
    bool m_multiSelect = true;
    bool m_dragEnabled = false;
    bool m_dropFromSelf = false;
    bool m_headerPressed = false;  // a mouse button is down on the column header
    QSet<int> m_userSized;         // 1-based columns the user has sized
    bool m_dropEnabled = false;
    bool m_fileDropEnabled = false;
    unsigned m_extendedStyle = 0;
};
