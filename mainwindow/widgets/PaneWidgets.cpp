/*
 * Small widgets used to build the window's panes: clickable labels, a tab strip, a bar that wraps
 * its items, a folder tree and a bar of foldable groups. Each wraps or extends standard Qt widgets
 * and reports user actions through its own signals. Much of the code deals with timing and
 * ownership: the folder tree keeps a chosen folder in view while the file model is still reading,
 * and the group bar must give back hosted widgets before it deletes their groups.
 */
#include "mainwindow/widgets/PaneWidgets.h"
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

PictureBox::PictureBox(const QString& name, QWidget* parent) : QWidget(parent) { setObjectName(name); }

ClickLabel::ClickLabel(const QString& name, const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    setObjectName(name);
}

// A click counts when the left button is released inside the label; dragging off it before letting
// go cancels the click.
void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Click();
}

// The hidden label serves as a named store for a picture. The parent owns it and deletes it.
QLabel* makePictureHolder(const QString& name, const QPixmap& picture, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setPixmap(picture);
    l->hide();
    return l;
}

// --- TabStrip

TabStrip::TabStrip(const QString& name, QWidget* parent) : QWidget(parent), m_bar(new QTabBar(this))
{
    setObjectName(name);
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    // tabBarClicked comes before the bar changes its tab, so the tab is selected here first and a
    // Click handler reads the new SelectedItem. It is also emitted for the tab already selected.
    // setSelectedItem does not emit Click.
    connect(m_bar, &QTabBar::tabBarClicked, this, [this](int i) {
        m_bar->setCurrentIndex(i);
        Q_EMIT Click();
    });
}

void TabStrip::addTab(const QString& caption)
{
    m_bar->addTab(caption);
    m_bar->adjustSize();
}

int TabStrip::tabCount() const { return m_bar->count(); }
// Items count from 1 here and from 0 in QTabBar. An empty bar reports -1, which becomes 0, meaning
// no selection.
int TabStrip::SelectedItem() const { return m_bar->currentIndex() + 1; }
void TabStrip::setSelectedItem(int index) { m_bar->setCurrentIndex(index - 1); }
int TabStrip::TabRowHeight() const { return m_bar->sizeHint().height(); }

void TabStrip::resizeEvent(QResizeEvent*)
{
    // The bar sits outside any layout, so it is placed by hand and never made wider than the
    // strip.
    m_bar->setGeometry(0, 0, std::min(width(), m_bar->sizeHint().width()), TabRowHeight());
}

void TabStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionTabWidgetFrame opt;
    opt.initFrom(this);
    // The frame starts one pixel above the bottom of the tab row so that the tabs join it. With a
    // row of 24 and a height of 200, it starts at 23 and is 177 high, ending at 200.
    opt.rect = QRect(0, TabRowHeight() - 1, width(), height() - TabRowHeight() + 1);
    opt.tabBarSize = m_bar->size();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &opt, &p, this);
}

// --- FlowBar

FlowBar::FlowBar(const QString& name, QWidget* parent, bool vertical) : QWidget(parent), m_vertical(vertical)
{
    setObjectName(name);
}

void FlowBar::addWidget(QWidget* w)
{
    w->setParent(this);
    m_items << w;
    arrange(width(), true);
}

// Places the items, or with apply false just measures, and returns the height used. Sharing one
// routine keeps the measured height equal to the real one. Example: three items of 40 x 20 in a
// width of 100 start at x = 0 and 42; the third would end at 84 + 40 = 124, so it wraps to y = 22
// and the result is 42.
int FlowBar::arrange(int width, bool apply) const
{
    constexpr int gap = 2;
    int x = 0, y = 0, rowHeight = 0, maxWidth = 0;
    for (QWidget* w : m_items) {
        // A fixed-size item keeps its size (a picture button's padded caption would widen its hint).
        const QSize s =
            w->minimumSize() == w->maximumSize() ? w->minimumSize() : w->sizeHint().expandedTo(w->minimumSize());
        if (m_vertical) {
            if (apply)
                w->setGeometry(0, y, width, s.height());
            // A vertical bar gives each item the full width and a row of its own.
            y += s.height() + gap;
            continue;
        }
        // The test x > 0 keeps an item wider than the bar on the row it starts, instead of leaving
        // an empty row above it.
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        if (apply)
            w->setGeometry(x, y, s.width(), s.height());
        x += s.width() + gap;
        maxWidth = std::max(maxWidth, x);
        rowHeight = std::max(rowHeight, s.height());
    }
    // Takes off the gap added after the last vertical item; an empty bar gives 0 and not -2.
    return m_vertical ? std::max(0, y - gap) : y + rowHeight;
}

int FlowBar::heightForWidth(int width) const { return arrange(width, false); }

// The width at which all items fit in one row. Three items of 40 give 3 * 42 - 2 = 124, and
// arrange(124) does not wrap, since 84 + 40 is not greater than 124. The 2 must match the gap in
// arrange.
int FlowBar::naturalWidth() const
{
    int w = 0;
    for (QWidget* i : m_items)
        w += (i->minimumSize() == i->maximumSize() ? i->minimumWidth() : i->sizeHint().width()) + 2;
    return std::max(0, w - 2);
}

QSize FlowBar::sizeHint() const { return QSize(naturalWidth(), heightForWidth(naturalWidth())); }

void FlowBar::resizeEvent(QResizeEvent*) { arrange(width(), true); }

// --- FolderTree

FolderTree::FolderTree(const QString& name, QWidget* parent)
    : QWidget(parent), m_view(new QTreeView(this)), m_model(new QFileSystemModel(this))
{
    setObjectName(name);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // The model reads folders in the background from here on, so rows keep arriving after the
    // constructor returns.
    m_model->setRootPath(QDir::rootPath());
    m_view->setModel(m_model);
    // Column 0 holds the name; the other columns, such as size and date, are hidden.
    for (int c = 1; c < m_model->columnCount(); ++c)
        m_view->hideColumn(c);
    m_view->header()->hide();
    m_view->setRootIndex(m_model->index(QDir::rootPath()));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_view);
    // Handles mouse, keyboard and program selection alike. Moving to another folder drops the
    // scroll target, and a folder equal to the last one reported is not reported again.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        const QString p = m_model->filePath(i);
        if (p != m_scrollTarget)
            m_scrollTarget.clear();
        if (p == m_selected)
            return;
        m_selected = p;
        Q_EMIT FolderSelected(p);
    });
    // A single shot with interval 0 fires once control is back in the event loop. A burst of
    // inserted rows thus causes one scroll, made after the view has taken in the new rows.
    m_rescroll.setSingleShot(true);
    m_rescroll.setInterval(0);
    connect(&m_rescroll, &QTimer::timeout, this, [this] {
        // The index is looked up again from the path, because the target may have been cleared or
        // the folder removed since the timer was started.
        const QModelIndex i = m_scrollTarget.isEmpty() ? QModelIndex() : m_model->index(m_scrollTarget);
        if (i.isValid())
            m_view->scrollTo(i, QAbstractItemView::PositionAtCenter);
    });
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this] { keepTargetInView(); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { keepTargetInView(); });
    // actionTriggered is emitted when the user works the scroll bar but not by scrollTo, so the
    // tree's own scrolling does not cancel the target.
    connect(m_view->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { m_scrollTarget.clear(); });
    // In a scroll area, wheel and mouse events go to the viewport, so the filter has to be
    // installed there and not on the view.
    m_view->viewport()->installEventFilter(this);
}

void FolderTree::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    keepTargetInView();
}

void FolderTree::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    keepTargetInView();
}

void FolderTree::setSelectedFolder(const QString& path)
{
    const QModelIndex i = m_model->index(path);
    // A path the model cannot find, such as a deleted folder, leaves the selection unchanged.
    if (!i.isValid())
        return;
    // Runs the currentChanged handler at once, so FolderSelected may be emitted from here and an
    // older target is dropped. The new target is stored after that.
    m_view->setCurrentIndex(i);
    m_view->scrollTo(i, QAbstractItemView::PositionAtCenter);
    // The folders above it are still being read (rows arrive later and push it down): keep it in view
    // until they are, or until the user scrolls or clicks the tree.
    m_scrollTarget = m_model->filePath(i);
    // Starts the time limit anew; keepTargetInView gives up the target once it has passed.
    m_scrollUntil.start();
}

void FolderTree::keepTargetInView()
{
    if (m_scrollTarget.isEmpty())
        return;
    if (m_scrollUntil.hasExpired(kKeepInViewMs)) {
        m_scrollTarget.clear();
        return;
    }
    // A scroll that is already waiting will serve this request too.
    if (!m_rescroll.isActive())
        m_rescroll.start();
}

// Only observes: a wheel turn or a press gives up the target, and the view still gets the event.
bool FolderTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && (event->type() == QEvent::Wheel || event->type() == QEvent::MouseButtonPress))
        m_scrollTarget.clear();
    return QWidget::eventFilter(watched, event);
}

// --- ExplorerBar

ExplorerBar::ExplorerBar(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget;
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(6, 6, 6, 6);
    // The stretch stays the last entry of the layout and pushes the groups to the top.
    m_layout->addStretch();
    scroll->setWidget(m_content);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll);
}

void ExplorerBar::Clear()
{
    for (QWidget* g : m_groupWidgets) {
        // Hosted bodies belong to their owner: hand them back unparented-from-the-group.
        for (QWidget* child : g->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->property("vtGroupBody").toBool()) {
                child->hide();
                // The body must leave the group before the delete below, which destroys all
                // remaining children, the title and item buttons among them. It is hidden first so
                // that it does not show up loose in the bar's parent.
                child->setParent(parentWidget());
            }
        delete g;
    }
    m_groupWidgets.clear();
    m_groups.clear();
    m_items.clear();
    // The group it pointed to is gone; with null, the next AddItem opens a new group.
    m_currentItems = nullptr;
}

void ExplorerBar::setSpecialGroup(const QString& key, const QString& title, const QPixmap& picture)
{
    // AddGroup appends its frame, so back() below is the group just made.
    AddGroup(key, title);
    auto* header = m_groupWidgets.back()->findChild<QLabel*>(QStringLiteral("groupTitle"));
    if (header && !picture.isNull()) {
        header->setTextFormat(Qt::PlainText);
        auto* pic = new QLabel(m_groupWidgets.back());
        // The mark lets folding leave the picture visible together with the title.
        pic->setProperty("vtGroupPicture", true);
        pic->setPixmap(picture.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        static_cast<QVBoxLayout*>(m_groupWidgets.back()->layout())->insertWidget(0, pic);
    }
}

void ExplorerBar::AddGroup(const QString& key, const QString& caption)
{
    auto* g = new QFrame(m_content);
    g->setObjectName(QStringLiteral("group_") + QString(key).replace(QLatin1Char(' '), QLatin1Char('_')));
    g->setFrameShape(QFrame::StyledPanel);
    auto* gl = new QVBoxLayout(g);
    gl->setContentsMargins(4, 4, 4, 4);
    gl->setSpacing(1);
    // The object name is how the caption and picture methods find this label again.
    auto* title = new ClickLabel(QStringLiteral("groupTitle"), caption, g);
    title->setCursor(Qt::PointingHandCursor);
    connect(title, &ClickLabel::Click, g, [g, title] {
        // Folds the group to its caption bar, or unfolds it; hosted bodies keep their own visibility.
        const bool fold = !g->property("vtFolded").toBool();
        g->setProperty("vtFolded", fold);
        for (QWidget* child : g->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child == title || child->property("vtGroupPicture").toBool())
                continue;
            if (fold) {
                // isHidden tells whether the child itself was hidden. isVisible would also be
                // false when a parent is not shown, and the child would then stay hidden after
                // unfolding.
                child->setProperty("vtWasVisible", !child->isHidden());
                child->hide();
            } else if (child->property("vtWasVisible").toBool()) {
                child->show();
            }
        }
    });
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    gl->addWidget(title);
    // Inserts before the closing stretch: with one group present the layout holds 2 entries, so
    // the new group goes in at index 1.
    m_layout->insertWidget(m_layout->count() - 1, g);
    m_groupWidgets << g;
    // m_groups and m_groupWidgets run in step, since a key's position in the first is used as the
    // index into the second. If a key is added twice, lookups find the earlier group.
    m_groups << key;
    m_currentItems = g;
}

void ExplorerBar::AddItem(const QString& key, const QString& caption, const QPixmap& icon)
{
    // An item added before any group gets a group without a caption; otherwise it joins the group
    // added last.
    if (!m_currentItems)
        AddGroup(QStringLiteral("items"), QString());
    auto* b = new QToolButton(m_currentItems);
    b->setObjectName(QStringLiteral("item_") + key);
    b->setText(caption);
    b->setIcon(QIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_currentItems->layout()->addWidget(b);
    // The key is captured by value, because the reference ends with this call while the button
    // lives on.
    connect(b, &QToolButton::clicked, this, [this, key] { Q_EMIT ItemClick(key); });
    m_items << key;
}

void ExplorerBar::setGroupBody(const QString& key, QWidget* body)
{
    const int i = int(m_groups.indexOf(key));
    if (i < 0 || !body)
        return;
    // The mark tells Clear to hand this widget back instead of deleting it with the group.
    body->setProperty("vtGroupBody", true);
    body->setParent(m_groupWidgets[i]);
    m_groupWidgets[i]->layout()->addWidget(body);
    // Changing the parent hides a widget, so it has to be shown again.
    body->show();
}

void ExplorerBar::SetGroupCaption(const QString& key, const QString& caption)
{
    const int i = int(m_groups.indexOf(key));
    if (i < 0)
        return;
    if (auto* title = m_groupWidgets[i]->findChild<QLabel*>(QStringLiteral("groupTitle")))
        title->setText(caption);
}

// An unknown key gives an empty string, the same as a group without a caption.
QString ExplorerBar::groupCaption(const QString& key) const
{
    const int i = int(m_groups.indexOf(key));
    if (i < 0)
        return {};
    auto* title = m_groupWidgets[i]->findChild<QLabel*>(QStringLiteral("groupTitle"));
    return title ? title->text() : QString();
}

QStringList ExplorerBar::groupKeys() const { return m_groups; }
QStringList ExplorerBar::itemKeys() const { return m_items; }
