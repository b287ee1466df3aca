/*
 * Implements a list control whose rows are ListItem objects in one vector, shown by a tree view
 * for the report and by a list view for the icon and list layouts. Both inner views share one
 * table model and one selection model, so current row and selection carry over when the layout
 * changes. Changes to a row go through ListItem to ListView::itemChanged, which notifies the views
 * and moves the row when its sort text changed. Indexes are 1-based towards callers and 0-based
 * inside the model, so m_index must be renumbered whenever rows move. An event filter on the inner
 * views turns keys, mouse, focus and drops into the list's own signals.
 */
#include "platform/listview/ListView.h"
#include "platform/desktop/FileDrops.h"
#include "core/VbError.h"
#include <QAbstractTableModel>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>
#include <functional>

// ---------------------------------------------------------------------------------------------- ImageList

ImageList::ImageList(QSize imageSize, QObject* parent) : QObject(parent), m_size(imageSize) {}

// Stores the size and signals; pictures already added are not rescaled. A bound ListView answers
// the signal by reading the size again in applyIconSizes.
void ImageList::setImageSize(QSize s)
{
    m_size = s;
    Q_EMIT changed();
}

// Returns the 1-based position of the new entry. An empty key may occur repeatedly: its picture
// goes to m_unkeyed while m_keys still receives an empty entry, so positions count keyed and
// unkeyed pictures alike.
int ImageList::Add(const QString& key, const QPixmap& picture)
{
    // Checked before anything is stored, so a refused duplicate leaves the list unchanged and
    // sends no signal.
    if (!key.isEmpty() && m_byKey.contains(key))
        vbRaise(lvw::errKeyNotUnique);
    m_keys << key;
    if (key.isEmpty())
        m_unkeyed.push_back(picture);
    else
        m_byKey.insert(key, picture);
    Q_EMIT changed();
    return int(m_keys.size());
}

// An empty or unknown key gives a null pixmap instead of an error; the model's decoration role
// relies on this and then shows no picture.
QPixmap ImageList::Picture(const QString& key) const { return key.isEmpty() ? QPixmap() : m_byKey.value(key); }

QString ImageList::Key(int index) const
{
    if (index < 1 || index > m_keys.size())
        vbRaise(lvw::errIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    return m_keys.at(index - 1);
}

void ImageList::Remove(const QString& key)
{
    if (!Exists(key))
        vbRaise(lvw::errElementNotFound, QStringLiteral("Element not found"));
    m_byKey.remove(key);
    // Keys are unique, so the first match is the right one. Later entries move up: after removing
    // "b" from a, b, c, the key "c" has index 2 instead of 3.
    m_keys.removeOne(key);
    Q_EMIT changed();
}

void ImageList::Clear()
{
    m_keys.clear();
    m_byKey.clear();
    m_unkeyed.clear();
    Q_EMIT changed();
}

// ---------------------------------------------------------------------------------------------- the model

class ListViewModel : public QAbstractTableModel {
public:
    // Keeps no rows of its own: each answer is read from the ListView's vectors. The list is also
    // the QObject parent and must announce each change of rows or columns through the begin and
    // end calls made public below.
    explicit ListViewModel(ListView* list) : QAbstractTableModel(list), m_list(list) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_list->m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        // At least one column is reported even when none was added, because the rows' texts live
        // in column 0 and the icon and list layouts need it. AddColumn has to allow for this when
        // it adds the first column.
        return parent.isValid() ? 0 : std::max(1, int(m_list->m_columns.size()));
    }

    // Column 0 is the item's text and column c its sub-item c, so SubItem is not asked for 0 here,
    // which would raise an error.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const ListItem* it = m_list->m_rows[size_t(index.row())].get();
        const int c = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return c == 0 ? it->m_text : it->SubItem(c);
        case Qt::DecorationRole: {
            if (c != 0)
                return {};
            // The same row has two picture keys; the current layout decides which key and which
            // image list apply. That is why setView reports all rows as changed.
            const bool large = m_list->m_view == lvw::lvwIcon;
            ImageList* il = large ? m_list->m_icons : m_list->m_smallIcons;
            const QString& key = large ? it->m_icon : it->m_smallIcon;
            if (!il || key.isEmpty())
                return {};
            const QPixmap pm = il->Picture(key);
            return pm.isNull() ? QVariant() : QVariant(pm);
        }
        case Qt::ToolTipRole: return it->m_toolTip.isEmpty() ? QVariant() : QVariant(it->m_toolTip);
        case Qt::TextAlignmentRole:
            // Without added columns column 0 still exists but has no entry in m_columns, so the
            // vector must not be read.
            if (c < int(m_list->m_columns.size()))
                return QVariant::fromValue(m_list->m_columns[size_t(c)].alignment | Qt::AlignVCenter);
            return {};
        case Qt::BackgroundRole:
            // The drop target is marked by a lighter shade of the highlight colour, which keeps it
            // distinct from a selected row.
            if (it == m_list->m_dropHighlight)
                return m_list->palette().highlight().color().lighter(160);
            return {};
        default: return {};
        }
    }

    // Called by the view when an in-place edit is committed; only the text of column 0 can be
    // changed this way.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid() || index.column() != 0)
            return false;
        // The pointer is taken before the text changes: in a sorted list setText may move the row,
        // after which index.row() could name another item. The signal goes out last, when the row
        // is already in its new place.
        ListItem* it = m_list->m_rows[size_t(index.row())].get();
        it->setText(value.toString());
        Q_EMIT m_list->AfterLabelEdit(it);
        return true;
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // The bound is m_columns and not columnCount(), since the one column reported for a list
        // without columns has no heading.
        if (o != Qt::Horizontal || section < 0 || section >= int(m_list->m_columns.size()))
            return {};
        if (role == Qt::DisplayRole)
            return m_list->m_columns[size_t(section)].text;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(m_list->m_columns[size_t(section)].alignment | Qt::AlignVCenter);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (m_list->m_dragEnabled)
            f |= Qt::ItemIsDragEnabled;
        if (index.column() == 0)
            f |= Qt::ItemIsEditable;  // edits start only through StartLabelEdit (no edit triggers)
        return f;
    }

    // Copy only: a move action would make the view remove the dragged rows itself.
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    QStringList mimeTypes() const override { return {ListView::mimeType()}; }
    // Packs the keys of the dragged rows, one per line in UTF-8, from top to bottom. A row without
    // a key contributes an empty line.
    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        QStringList keys;
        QList<int> rows;
        // Rows are selected whole, so the view passes an index for each column; taking column 0
        // alone lists a row once.
        for (const QModelIndex& i : indexes)
            if (i.column() == 0)
                rows << i.row();
        // The indexes come in the order of the selection, not of the rows. Selecting row 4 and
        // then row 1 still has to give the keys of 1 and then 4.
        std::sort(rows.begin(), rows.end());
        for (int r : rows)
            keys << m_list->m_rows[size_t(r)]->m_key;
        auto* md = new QMimeData;
        md->setData(ListView::mimeType(), keys.join(QLatin1Char('\n')).toUtf8());
        return md;
    }

    using QAbstractTableModel::beginInsertColumns;
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginMoveRows;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::changePersistentIndex;
    using QAbstractTableModel::changePersistentIndexList;
    using QAbstractTableModel::endInsertColumns;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endMoveRows;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;
    using QAbstractTableModel::persistentIndexList;

    // Reports the full width of the row, because a drop highlight or a picture change is not tied
    // to one text column.
    void rowChanged(int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); }
    void allChanged()
    {
        // With no rows, the last index would be built from row -1, so nothing is reported.
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    void headersChanged() { Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

private:
    ListView* m_list;
};

namespace {
// Without full-row selection only the first column shows the selection, as the classic report view.
class RowDelegate : public QStyledItemDelegate {
public:
    // Holds a pointer to the list's style bits and not a copy: setExtendedStyle takes effect at
    // the next repaint without a new delegate. The bits must outlive the delegate; they belong to
    // the ListView, which deletes its tree first.
    RowDelegate(const unsigned* style, QObject* parent) : QStyledItemDelegate(parent), m_style(style) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only the drawing state is changed. The selection model still holds the whole row, so
        // Selected() and dragging do not depend on this style.
        if (index.column() > 0 && !(*m_style & lvw::lvsFullRowSelect))
            option->state &= ~QStyle::State_Selected;
    }

private:
    const unsigned* m_style;
};

// Adds a hook to either view class that runs before the drag begins. The base call runs the whole
// drag, so a callback made after it would come too late to prepare anything.
template <class Base> class DragView : public Base {
public:
    std::function<void()> onStartDrag;

protected:
    void startDrag(Qt::DropActions actions) override
    {
        if (onStartDrag)
            onStartDrag();
        // Narrows the actions to copying, in line with supportedDragActions, so the view does not
        // delete the source rows after a drop.
        Base::startDrag(actions & Qt::CopyAction);
    }
};

// Key codes as the classic key events report them (Delete 46, arrows 37 to 40, ...).
int classicKeyCode(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Qt's codes for letters and digits equal their upper-case ASCII values, so A gives 65 with or
    // without Shift. Keys with large Qt codes that are not listed above, such as the function
    // keys, give 0.
    default: return qtKey < 128 ? qtKey : 0;
    }
}

// Gives the character code for KeyPress, or 0 for a key that produces no character, such as an
// arrow; the event filter sends no KeyPress then.
int asciiOf(const QKeyEvent* e)
{
    const int k = e->key();
    // Control with a letter gives the control codes 1 to 26, for example Ctrl+C = 67 - 65 + 1 = 3.
    // This comes before the text is looked at, so the result does not depend on what the event
    // carries as text.
    if ((e->modifiers() & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z)
        return k - Qt::Key_A + 1;
    if (k == Qt::Key_Return || k == Qt::Key_Enter)
        return 13;
    if (k == Qt::Key_Backspace)
        return 8;
    if (k == Qt::Key_Escape)
        return 27;
    const QString t = e->text();
    return t.isEmpty() ? 0 : t.at(0).unicode();
}
}

// ---------------------------------------------------------------------------------------------- ListItem

void ListItem::setKey(const QString& key)
{
    // Setting the same key again must end here, or the uniqueness check below would find the item
    // itself and raise an error.
    if (key == m_key)
        return;
    if (!key.isEmpty() && m_list->m_byKey.contains(key))
        vbRaise(lvw::errKeyNotUnique);
    // The old entry is removed only after the new key passed the check, so a refused key leaves
    // the item reachable under its old one. An empty key takes the item out of the lookup by key.
    if (!m_key.isEmpty())
        m_list->m_byKey.remove(m_key);
    m_key = key;
    if (!m_key.isEmpty())
        m_list->m_byKey.insert(m_key, this);
}

// Column 0 is passed on, so a list sorted by the main text moves the row at once and Index() may
// differ after the call.
void ListItem::setText(const QString& text)
{
    m_text = text;
    changed(0);
}

QString ListItem::SubItem(int i) const
{
    if (i < 1)
        vbRaise(vb::errInvalidPropertyValue);
    // A sub-item that was never set reads as empty text, so sorting and drawing may ask for
    // columns the item does not have.
    return i <= m_subItems.size() ? m_subItems.at(i - 1) : QString();
}

void ListItem::setSubItem(int i, const QString& text)
{
    if (i < 1)
        vbRaise(vb::errInvalidPropertyValue);
    // Fills the gap with empty texts: setting sub-item 3 on an item without any adds three entries
    // and then writes the one at position 2.
    while (m_subItems.size() < i)
        m_subItems << QString();
    m_subItems[i - 1] = text;
    changed(i);
}

void ListItem::setSmallIcon(const QString& key)
{
    m_smallIcon = key;
    // -1 stands for "no text column". It cannot equal a sort key that setSortKey has limited to 0
    // or more, so the row is redrawn but not moved.
    changed(-1);
}

void ListItem::setIcon(const QString& key)
{
    m_icon = key;
    changed(-1);
}

bool ListItem::Selected() const { return m_list->m_selection->isSelected(m_list->m_model->index(m_index - 1, 0)); }

void ListItem::setSelected(bool on)
{
    const QModelIndex idx = m_list->m_model->index(m_index - 1, 0);
    // The selection model does not know the views' selection mode. In single selection the code
    // therefore has to clear the others itself, and it makes the item current as a click would.
    if (on && !m_list->m_multiSelect)
        m_list->m_selection->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        m_list->m_selection->select(idx, (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                             | QItemSelectionModel::Rows);
}

void ListItem::EnsureVisible() { m_list->activeView()->scrollTo(m_list->m_model->index(m_index - 1, 0)); }

void ListItem::changed(int column0) { m_list->itemChanged(this, column0); }

// ---------------------------------------------------------------------------------------------- ListView

QString ListView::mimeType() { return QStringLiteral("application/x-vt-listrows"); }

ListView::ListView(QWidget* parent) : QWidget(parent)
{
    // The model must exist before the selection model, which is built on it, and before both
    // views.
    m_model = new ListViewModel(this);
    m_selection = new QItemSelectionModel(m_model, this);

    auto* tree = new DragView<QTreeView>;
    tree->onStartDrag = [this] { Q_EMIT OLEStartDrag(); };
    m_tree = tree;
    m_tree->setModel(m_model);
    // After setModel, because setModel gives the view a fresh selection model that would replace
    // the shared one.
    m_tree->setSelectionModel(m_selection);
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setItemDelegate(new RowDelegate(&m_extendedStyle, m_tree));
    m_tree->header()->setSectionsClickable(true);
    m_tree->header()->setSectionsMovable(false);
    m_tree->header()->setStretchLastSection(false);
    // Header sections count from 0, the list's columns from 1. Sections cannot be moved, so the
    // logical number is also the position on screen.
    connect(m_tree->header(), &QHeaderView::sectionClicked, this,
            [this](int logical) { Q_EMIT ColumnClick(logical + 1); });
    connect(m_tree->header(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical >= 0 && logical < int(m_columns.size())) {
            // Widths set by the program arrive here as well and are stored, but they do not count
            // as sized by the user.
            m_columns[size_t(logical)].width = size;
            // Only a drag (or double click) on the header's dividers happens with its button down.
            if (m_headerPressed)
                m_userSized.insert(logical + 1);
        }
    });
    m_tree->header()->viewport()->installEventFilter(this);

    auto* lv = new DragView<QListView>;
    lv->onStartDrag = [this] { Q_EMIT OLEStartDrag(); };
    m_listView = lv;
    m_listView->setModel(m_model);
    m_listView->setSelectionModel(m_selection);
    m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView->setResizeMode(QListView::Adjust);
    m_listView->setMovement(QListView::Static);
    m_listView->setWordWrap(true);
    m_listView->setSpacing(4);

    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(m_tree), static_cast<QAbstractItemView*>(m_listView)}) {
        // Neither clicks nor keys start an edit; StartLabelEdit is the way in, so the program
        // decides when a label can be changed.
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        v->setDragDropMode(QAbstractItemView::NoDragDrop);
        v->setDefaultDropAction(Qt::CopyAction);
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
        // ItemClick follows the press, not the release. It is connected for both views, and since
        // they share the model the row number leads to the same item in either.
        connect(v, &QAbstractItemView::pressed, this, [this](const QModelIndex& i) {
            if (i.isValid())
                Q_EMIT ItemClick(m_rows[size_t(i.row())].get());
        });
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { Q_EMIT DblClick(); });
    }

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_tree);
    m_stack->addWidget(m_listView);
    m_stack->setCurrentWidget(m_tree);
    // Keys are watched on the inner views: a click handler's setFocus() on the list must land there.
    setFocusProxy(m_tree);
}

ListView::~ListView()
{
    // The views go first: while they close they may still ask the model about rows.
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(m_tree), static_cast<QAbstractItemView*>(m_listView)}) {
        v->removeEventFilter(this);
        v->viewport()->removeEventFilter(this);
    }
    // The model and the selection model are children of this widget and are deleted later by the
    // base class, after m_rows is gone. Deleting the views here means none of them can ask for a
    // row in between.
    delete m_tree;
    delete m_listView;
    m_tree = nullptr;
    m_listView = nullptr;
}

QAbstractItemModel* ListView::model() const { return m_model; }

QAbstractItemView* ListView::activeView() const
{
    return m_view == lvw::lvwReport ? static_cast<QAbstractItemView*>(m_tree)
                                    : static_cast<QAbstractItemView*>(m_listView);
}

// Inserts before the 1-based index. With three rows, 1 puts the item first, while 0 and 4 both
// append it. A sorted list ignores the position, but an index out of range still raises an error.
ListItem* ListView::Add(int index, const QString& key, const QString& text, const QString& icon,
                        const QString& smallIcon)
{
    const int n = Count();
    if (index < 0 || index > n + 1)
        vbRaise(lvw::errIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    if (!key.isEmpty() && m_byKey.contains(key))
        vbRaise(lvw::errKeyNotUnique);
    std::unique_ptr<ListItem> item(new ListItem(this));
    // The fields are written directly: the setters would report a change for a row that is not in
    // the model yet.
    item->m_key = key;
    item->m_text = text;
    item->m_icon = icon;
    item->m_smallIcon = smallIcon;
    int pos0 = (index == 0) ? n : index - 1;
    // Must come after the texts are set, since the position is found by comparing the item's sort
    // text.
    if (m_sorted)
        pos0 = sortedInsertPos(item.get());
    ListItem* raw = item.get();
    m_model->beginInsertRows({}, pos0, pos0);
    m_rows.insert(m_rows.begin() + pos0, std::move(item));
    if (!key.isEmpty())
        m_byKey.insert(key, raw);
    // Numbers and key lookup are complete before endInsertRows, because views and slots react to
    // it at once and may ask for the new item.
    renumberFrom(pos0);
    m_model->endInsertRows();
    return raw;
}

ListItem* ListView::Item(int index) const
{
    if (index < 1 || index > Count())
        vbRaise(lvw::errIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    return m_rows[size_t(index - 1)].get();
}

ListItem* ListView::Item(const QString& key) const
{
    ListItem* it = find(key);
    if (!it)
        vbRaise(lvw::errElementNotFound, QStringLiteral("Element not found"));
    return it;
}

// The version without an error: null for an empty or unknown key. Item(key) builds on it and
// raises instead.
ListItem* ListView::find(const QString& key) const { return key.isEmpty() ? nullptr : m_byKey.value(key); }

void ListView::Remove(int index)
{
    ListItem* it = Item(index);
    const int pos0 = index - 1;
    // The item is destroyed below; a pointer left here would later be dereferenced by
    // setDropHighlight.
    if (it == m_dropHighlight)
        m_dropHighlight = nullptr;
    m_model->beginRemoveRows({}, pos0, pos0);
    // The key is read from the item, so it has to leave the lookup before the row is erased.
    if (!it->m_key.isEmpty())
        m_byKey.remove(it->m_key);
    m_rows.erase(m_rows.begin() + pos0);
    renumberFrom(pos0);
    m_model->endRemoveRows();
}

void ListView::Remove(const QString& key) { Remove(Item(key)->Index()); }

void ListView::Clear()
{
    m_model->beginResetModel();
    // Destroys all items, so ListItem pointers held by callers become invalid. The columns stay.
    m_rows.clear();
    m_byKey.clear();
    m_dropHighlight = nullptr;
    m_model->endResetModel();
}

// Restores the rule that m_index is the position plus one, from pos0 to the end. Rows before pos0
// are taken as still correct.
void ListView::renumberFrom(int pos0)
{
    for (size_t i = size_t(std::max(0, pos0)); i < m_rows.size(); ++i)
        m_rows[i]->m_index = int(i) + 1;
}

// ---- columns

int ListView::AddColumn(const QString& text, int width, Qt::Alignment alignment)
{
    const int c = int(m_columns.size());
    // The model already reports one column while there are none, so adding the first changes only
    // its heading. Announcing an insertion then would make the views count two columns where there
    // is one.
    if (c > 0)
        m_model->beginInsertColumns({}, c, c);
    m_columns.push_back({text, width, alignment});
    if (c > 0)
        m_model->endInsertColumns();
    else
        m_model->headersChanged();
    // The entry is in m_columns by now, so the sectionResized handler finds it when this call sets
    // the width.
    m_tree->header()->resizeSection(c, width);
    return c + 1;
}

QString ListView::ColumnText(int column) const
{
    if (column < 1 || column > ColumnCount())
        vbRaise(lvw::errIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    return m_columns[size_t(column - 1)].text;
}

int ListView::ColumnWidth(int column) const
{
    if (column < 1 || column > ColumnCount())
        vbRaise(lvw::errIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    return m_columns[size_t(column - 1)].width;
}

void ListView::setColumnWidth(int column, int width)
{
    if (column < 1 || column > ColumnCount())
        vbRaise(lvw::errIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    // The stored width is what ColumnWidth returns, whether or not the tree is the visible view.
    m_columns[size_t(column - 1)].width = width;
    m_tree->header()->resizeSection(column - 1, width);
}

// Only widens, and leaves alone a column the user has sized. With contents of 180, a heading of 90
// and a limit of 150 the wanted width is 150; a column already that wide stays as it is and the
// result is false.
bool ListView::fitColumnToContents(int column, int maxWidth)
{
    if (column < 1 || column > ColumnCount() || m_userSized.contains(column))
        return false;
    // The cast is needed because QTreeView makes sizeHintForColumn protected, while the base class
    // offers it publicly.
    const int wanted = std::min(std::max(static_cast<const QAbstractItemView*>(m_tree)->sizeHintForColumn(column - 1),
                                         m_tree->header()->sectionSizeHint(column - 1)),
                                maxWidth);
    if (wanted <= ColumnWidth(column))
        return false;
    setColumnWidth(column, wanted);
    return true;
}

bool ListView::columnSizedByUser(int column) const { return m_userSized.contains(column); }

void ListView::ClearColumns()
{
    m_model->beginResetModel();
    m_columns.clear();
    m_model->endResetModel();
}

bool ListView::HideColumnHeaders() const { return m_tree->isHeaderHidden(); }
void ListView::setHideColumnHeaders(bool hide) { m_tree->setHeaderHidden(hide); }

// ---- view and pictures

void ListView::setView(lvw::View v)
{
    // Must be asked before m_view changes, since activeView() depends on it and would then name
    // the view that is still hidden.
    const bool hadFocus = activeView()->hasFocus();
    m_view = v;
    switch (v) {
    case lvw::lvwIcon:
        m_listView->setViewMode(QListView::IconMode);
        m_listView->setFlow(QListView::LeftToRight);
        m_listView->setWrapping(true);
        break;
    case lvw::lvwSmallIcon:
        m_listView->setViewMode(QListView::ListMode);
        m_listView->setFlow(QListView::LeftToRight);
        m_listView->setWrapping(true);
        break;
    case lvw::lvwList:
        m_listView->setViewMode(QListView::ListMode);
        m_listView->setFlow(QListView::TopToBottom);
        m_listView->setWrapping(true);
        break;
    case lvw::lvwReport: break;
    }
    m_listView->setResizeMode(QListView::Adjust);
    m_listView->setMovement(QListView::Static);
    // Reads m_view, so it has to follow the assignment above; the large and small image lists
    // usually differ in size.
    applyIconSizes();
    m_stack->setCurrentWidget(activeView());
    setFocusProxy(activeView());
    m_model->allChanged();
    // Each view scrolls by itself, so the newly shown one may stand elsewhere; this brings the
    // current row back into sight.
    if (ListItem* cur = currentItem())
        activeView()->scrollTo(m_model->index(cur->m_index - 1, 0));
    if (hadFocus)
        activeView()->setFocus();
}

void ListView::setIcons(ImageList* list) { bindIconList(m_icons, list); }

void ListView::setSmallIcons(ImageList* list) { bindIconList(m_smallIcons, list); }

// Shared by both setters; slot is a reference to the member to replace. Null unbinds the list, and
// the model then returns no pictures for that layout.
void ListView::bindIconList(ImageList*& slot, ImageList* list)
{
    // Without this the replaced list would go on triggering updates here.
    if (slot)
        disconnect(slot, nullptr, this, nullptr);
    slot = list;
    if (slot)
        connect(slot, &ImageList::changed, this, [this] {
            applyIconSizes();
            m_model->allChanged();
        });
    applyIconSizes();
    m_model->allChanged();
}

void ListView::applyIconSizes()
{
    if (m_smallIcons)
        m_tree->setIconSize(m_smallIcons->ImageSize());
    ImageList* il = m_view == lvw::lvwIcon ? m_icons : m_smallIcons;
    if (il)
        m_listView->setIconSize(il->ImageSize());
    if (m_view == lvw::lvwIcon && il) {
        // Room for two lines of text below the picture and a minimum width of 72. A 32 by 32 icon
        // with a font height of 16 gives a cell of 72 by 32 + 32 + 12 = 76; a 64 wide icon makes
        // it 80 wide.
        const QSize s = il->ImageSize();
        const int textH = m_listView->fontMetrics().height() * 2;
        m_listView->setGridSize(QSize(std::max(s.width() + 16, 72), s.height() + textH + 12));
    } else {
        // An invalid size switches the grid off, so the items are laid out by their own size
        // again.
        m_listView->setGridSize(QSize());
    }
}

// ---- selection

void ListView::setMultiSelect(bool on)
{
    m_multiSelect = on;
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    m_tree->setSelectionMode(mode);
    m_listView->setSelectionMode(mode);
}

// The current row is the one with the keyboard focus; it need not be selected.
ListItem* ListView::currentItem() const
{
    const QModelIndex c = m_selection->currentIndex();
    return c.isValid() && c.row() < Count() ? m_rows[size_t(c.row())].get() : nullptr;
}

ListItem* ListView::SelectedItem() const
{
    ListItem* cur = currentItem();
    // The current row has precedence when several are selected. If it was deselected, the topmost
    // selected row is returned, and null when there is none.
    if (cur && cur->Selected())
        return cur;
    for (const auto& r : m_rows)
        if (r->Selected())
            return r.get();
    return nullptr;
}

void ListView::setSelectedItem(ListItem* item)
{
    if (!item) {
        m_selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        return;
    }
    m_selection->setCurrentIndex(m_model->index(item->m_index - 1, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QList<ListItem*> ListView::SelectedItems() const
{
    QList<ListItem*> out;
    for (const auto& r : m_rows)
        if (r->Selected())
            out << r.get();
    return out;
}

int ListView::SelectedCount() const { return int(SelectedItems().size()); }

void ListView::selectAll()
{
    if (Count() == 0)
        return;
    // The range spans all columns, so whole rows are selected without the Rows flag. The current
    // row stays where it is.
    m_selection->select(QItemSelection(m_model->index(0, 0), m_model->index(Count() - 1, m_model->columnCount() - 1)),
                        QItemSelectionModel::Select);
}

void ListView::clearSelection() { m_selection->clearSelection(); }

// ---- sorting

void ListView::setSortKey(int column0)
{
    m_sortKey = std::max(0, column0);
    if (m_sorted)
        sortRows();
}

void ListView::setSortOrder(lvw::SortOrder o)
{
    m_sortOrder = o;
    if (m_sorted)
        sortRows();
}

// Switching sorting off leaves the rows in their present order; the earlier order is not kept
// anywhere.
void ListView::setSorted(bool on)
{
    m_sorted = on;
    if (on)
        sortRows();
}

QString ListView::sortText(const ListItem* item) const
{
    return m_sortKey == 0 ? item->m_text : item->SubItem(m_sortKey);
}

// A binary search, so m_rows must already be in order for the present key and direction.
int ListView::sortedInsertPos(const ListItem* item) const
{
    // After every row that sorts before or equal to it, so equal rows keep their order of arrival.
    const QString t = sortText(item);
    const bool desc = m_sortOrder == lvw::lvwDescending;
    auto it = std::upper_bound(m_rows.begin(), m_rows.end(), t, [&](const QString& v, const auto& row) {
        const int c = QString::compare(v, sortText(row.get()), Qt::CaseInsensitive);
        // upper_bound stops at the first row the new text must precede. Adding "pear" to apple,
        // Pear, plum gives position 2, since case is ignored and "plum" is the first greater text.
        // Descending only reverses the test.
        return desc ? c > 0 : c < 0;
    });
    return int(it - m_rows.begin());
}

void ListView::sortRows()
{
    // Has to be sent before the persistent indexes are read: the selection model and the views
    // react by saving their state in such indexes, and these must be in the list too.
    Q_EMIT m_model->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = m_model->persistentIndexList();
    std::vector<std::pair<ListItem*, int>> before;
    before.reserve(size_t(persistent.size()));
    // Remembers items instead of row numbers. The pointers stay valid while sorting, because only
    // the owning unique_ptrs change places.
    for (const QModelIndex& i : persistent)
        before.emplace_back(i.isValid() ? m_rows[size_t(i.row())].get() : nullptr, i.column());
    const bool desc = m_sortOrder == lvw::lvwDescending;
    // Stable, so rows with equal text keep their order, matching what sortedInsertPos does for
    // single rows.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const auto& a, const auto& b) {
        const int c = QString::compare(sortText(a.get()), sortText(b.get()), Qt::CaseInsensitive);
        return desc ? c > 0 : c < 0;
    });
    // The new indexes below are computed from m_index, so the numbers must be right first.
    renumberFrom(0);
    QModelIndexList after;
    for (const auto& [item, col] : before)
        after << (item ? m_model->index(item->m_index - 1, col) : QModelIndex());
    m_model->changePersistentIndexList(persistent, after);
    Q_EMIT m_model->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListView::placeSorted(ListItem* item)
{
    // The row's place among the other rows, then one model move so the views and the selection follow.
    const int from = item->m_index - 1;
    // The row is taken out for the search, because its changed text would break the order the
    // binary search depends on. It is put back before the model is told anything, so that
    // beginMoveRows starts from the old arrangement.
    std::unique_ptr<ListItem> holder = std::move(m_rows[size_t(from)]);
    m_rows.erase(m_rows.begin() + from);
    const int to = sortedInsertPos(item);
    m_rows.insert(m_rows.begin() + from, std::move(holder));
    if (to == from)
        return;
    // Qt counts the destination in the rows before the move. If the first of A, C, D becomes E,
    // from is 0 and to is 2, so the move goes before row 3. Moving up needs no such correction.
    m_model->beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    holder = std::move(m_rows[size_t(from)]);
    m_rows.erase(m_rows.begin() + from);
    m_rows.insert(m_rows.begin() + to, std::move(holder));
    // Only rows between the two positions shifted, so the smaller one is a sufficient start.
    renumberFrom(std::min(from, to));
    m_model->endMoveRows();
}

void ListView::itemChanged(ListItem* item, int column0)
{
    // Reported while the row is still at its old number; the move, if one is needed, is announced
    // separately.
    m_model->rowChanged(item->m_index - 1);
    if (m_sorted && column0 == m_sortKey)
        placeSorted(item);
}

// ---- styles

void ListView::setExtendedStyle(unsigned bits)
{
    m_extendedStyle = bits;
    applyExtendedStyle();
}

void ListView::setFullRowSelect(bool on)
{
    setExtendedStyle(on ? (m_extendedStyle | lvw::lvsFullRowSelect)
                        : (m_extendedStyle & ~unsigned(lvw::lvsFullRowSelect)));
}

// Covers grid lines and the repaint. Full-row selection needs no setting here, because RowDelegate
// reads the bits while drawing.
void ListView::applyExtendedStyle()
{
    m_tree->setAlternatingRowColors(false);
    m_tree->setStyleSheet((m_extendedStyle & lvw::lvsGridLines)
                              ? QStringLiteral("QTreeView::item { border-right: 1px solid palette(mid);"
                                               " border-bottom: 1px solid palette(mid); }")
                              : QString());
    m_tree->viewport()->update();
}

// ---- hit testing, drag and drop

QPoint ListView::toView(const QPoint& pos) const { return activeView()->viewport()->mapFrom(this, pos); }

QPoint ListView::fromView(const QPoint& viewportPos) const
{
    return activeView()->viewport()->mapTo(this, viewportPos);
}

// Takes a position in the list's own coordinates, as MouseUp and the drag signals deliver it.
// toView then allows for the offset of the viewport, for example below the column headings. Empty
// space gives null.
ListItem* ListView::HitTest(const QPoint& pos) const
{
    const QModelIndex i = activeView()->indexAt(toView(pos));
    return i.isValid() ? m_rows[size_t(i.row())].get() : nullptr;
}

void ListView::setDropHighlight(ListItem* item)
{
    ListItem* old = m_dropHighlight;
    m_dropHighlight = item;
    // Both rows are reported, the old one to lose the colour and the new one to get it. The old
    // pointer is still valid here because Remove and Clear reset it.
    if (old)
        m_model->rowChanged(old->m_index - 1);
    if (item)
        m_model->rowChanged(item->m_index - 1);
}

void ListView::setDragEnabled(bool on)
{
    m_dragEnabled = on;
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(m_tree), static_cast<QAbstractItemView*>(m_listView)}) {
        v->setDragEnabled(on);
        v->setDragDropMode(on ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
    }
}

void ListView::setDropEnabled(bool on)
{
    m_dropEnabled = on;
    // Row drops and file drops share one switch on the viewport, so turning one off must not shut
    // out the other. Which data is taken is decided in eventFilter.
    m_tree->viewport()->setAcceptDrops(m_dropEnabled || m_fileDropEnabled);
    m_listView->viewport()->setAcceptDrops(m_dropEnabled || m_fileDropEnabled);
}

void ListView::setFileDropEnabled(bool on)
{
    m_fileDropEnabled = on;
    // Passes the unchanged row setting just to have the combined switch computed again.
    setDropEnabled(m_dropEnabled);
}

void ListView::StartLabelEdit()
{
    ListItem* cur = currentItem();
    if (cur)
        activeView()->edit(m_model->index(cur->m_index - 1, 0));
}

// The list's own row format is excluded, so a row drag is not taken for files even when row drops
// are off.
bool ListView::acceptsFiles(const QMimeData* mime) const
{
    return m_fileDropEnabled && !mime->hasFormat(mimeType()) && filedrops::hasLocalFiles(mime);
}

bool ListView::eventFilter(QObject* watched, QEvent* event)
{
    // The comparisons below go through both pointers, and the destructor sets them to null.
    if (!m_tree || !m_listView)
        return false;
    if (watched == m_tree->header()->viewport()) {
        // Qt sends a double click in place of the second press, so it has to count as a press;
        // otherwise a column fitted by double click would not be marked as sized by the user.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_headerPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_headerPressed = false;
        return QWidget::eventFilter(watched, event);
    }
    // Keys and focus belong to the view, mouse and drops to its viewport. Both are watched, and
    // each case below picks one of them so that a signal is not sent twice.
    const bool isViewport = watched == m_tree->viewport() || watched == m_listView->viewport();
    const bool isView = watched == m_tree || watched == m_listView;
    if (!isViewport && !isView)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (isView) {
            auto* ke = static_cast<QKeyEvent*>(event);
            int ascii = asciiOf(ke);
            if (ascii != 0) {
                Q_EMIT KeyPress(ascii);
                // A slot that sets the code to 0 swallows the key, and the view does not see it.
                // Any other value lets the original event through unchanged.
                if (ascii == 0)
                    return true;
            }
        }
        break;
    case QEvent::KeyRelease:
        if (isView) {
            auto* ke = static_cast<QKeyEvent*>(event);
            // Holding a key down makes Qt report repeated releases; only the real one is passed
            // on.
            if (!ke->isAutoRepeat())
                Q_EMIT KeyUp(classicKeyCode(ke->key()), ke->modifiers());
        }
        break;
    case QEvent::MouseButtonRelease:
        if (isViewport) {
            auto* me = static_cast<QMouseEvent*>(event);
            // The event's position is relative to the viewport, while the signal speaks in the
            // list's coordinates, as HitTest expects.
            const QPoint p = static_cast<QWidget*>(watched)->mapTo(this, me->position().toPoint());
            Q_EMIT MouseUp(me->button(), me->modifiers(), p);
        }
        break;
    case QEvent::FocusIn:
        if (isView)
            Q_EMIT GotFocus();
        break;
    case QEvent::FocusOut:
        if (isView)
            Q_EMIT LostFocus();
        break;
    case QEvent::DragEnter:
        if (isViewport) {
            auto* de = static_cast<QDragEnterEvent*>(event);
            if ((m_dropEnabled && de->mimeData()->hasFormat(mimeType())) || acceptsFiles(de->mimeData())) {
                de->setDropAction(Qt::CopyAction);
                de->accept();
            } else {
                de->ignore();
            }
            // Handled either way, so the view's own drag handling does not get to change the
            // decision. The same holds for moving and dropping.
            return true;
        }
        break;
    case QEvent::DragMove:
        if (isViewport) {
            auto* de = static_cast<QDragMoveEvent*>(event);
            if (m_dropEnabled && de->mimeData()->hasFormat(mimeType())) {
                de->setDropAction(Qt::CopyAction);
                de->accept();
                // Sent for row drags only, so the host can mark the target with HitTest and
                // setDropHighlight. Files are accepted without this signal.
                Q_EMIT OLEDragOver(static_cast<QWidget*>(watched)->mapTo(this, de->position().toPoint()));
            } else if (acceptsFiles(de->mimeData())) {
                de->setDropAction(Qt::CopyAction);
                de->accept();
            } else {
                de->ignore();
            }
            return true;
        }
        break;
    case QEvent::Drop:
        if (isViewport) {
            auto* de = static_cast<QDropEvent*>(event);
            // Set before the signals, so their slots can already tell rows dragged within this
            // list from those of another. A drag from another application has no source widget and
            // gives false.
            m_dropFromSelf = de->source() == m_tree || de->source() == m_listView;
            if (m_dropEnabled && de->mimeData()->hasFormat(mimeType())) {
                de->setDropAction(Qt::CopyAction);
                de->accept();
                Q_EMIT OLEDragDrop(static_cast<QWidget*>(watched)->mapTo(this, de->position().toPoint()));
            } else if (acceptsFiles(de->mimeData())) {
                de->setDropAction(Qt::CopyAction);
                de->accept();
                const QStringList paths = filedrops::localFiles(de->mimeData());
                if (!paths.isEmpty())
                    Q_EMIT FilesDropped(paths, static_cast<QWidget*>(watched)->mapTo(this, de->position().toPoint()));
            } else {
                de->ignore();
            }
            return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}
