/*
 * Shows a row of text and picture panels and reports clicks on them. The bar keeps its panels in a
 * vector, which sets their order and 1-based index, and those with a key also in a hash; adding
 * and removing have to change both and then rebuild the layout. Each panel keeps its full text
 * apart from what its label shows, and derives its size limits from its width, mode, text and
 * picture whenever one of these that matters to the mode changes.
 */
#include "platform/statusbar/StatusBar.h"
#include "core/VbError.h"
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

StatusPanel::StatusPanel(const QString& key, QWidget* parent) : QWidget(parent), m_key(key)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(3, 1, 3, 1);
    lay->setSpacing(3);
    m_pic = new QLabel(this);
    m_pic->hide();
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setMinimumWidth(0);
    // With the Ignored policy the label's text does not count in the layout, so a long text cannot
    // keep a spring panel from shrinking.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lay->addWidget(m_pic);
    lay->addWidget(m_text, 1);
}

QString StatusPanel::Text() const { return m_fullText; }
void StatusPanel::setText(const QString& text)
{
    m_fullText = text;
    showText();
    if (m_autoSize == sbr::sbrContents)
        applyWidth();
}

// A spring panel narrower than its text (a long folder path) shows its start and end with "…" between.
void StatusPanel::showText()
{
    // The label has no width until it is laid out; the full text is set then, and a later resize
    // shortens it.
    const int room = m_text->contentsRect().width();
    const bool elide = m_autoSize == sbr::sbrSpring && room > 0;
    m_text->setText(elide ? m_text->fontMetrics().elidedText(m_fullText, Qt::ElideMiddle, room) : m_fullText);
}

void StatusPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The call is queued so that the label is measured and changed after the resize has been
    // handled, not in the middle of it. It is dropped if the panel is deleted first.
    if (m_autoSize == sbr::sbrSpring)
        QMetaObject::invokeMethod(
            this, [this] { showText(); }, Qt::QueuedConnection);
}

void StatusPanel::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    m_pic->setPixmap(picture);
    m_pic->setVisible(!picture.isNull());
    if (m_autoSize == sbr::sbrContents)
        applyWidth();
}

void StatusPanel::setWidth(int px)
{
    m_width = std::max(0, px);
    applyWidth();
}

void StatusPanel::setAutoSize(sbr::AutoSize a)
{
    m_autoSize = a;
    applyWidth();
    // Needed in both directions: a panel that becomes a spring may have to shorten its text, and
    // one that stops being a spring gets its full text back.
    showText();
}

void StatusPanel::setAlignment(Qt::Alignment a) { m_text->setAlignment(a | Qt::AlignVCenter); }

void StatusPanel::applyWidth()
{
    switch (m_autoSize) {
    case sbr::sbrNoAutoSize:
        setMinimumWidth(m_width);
        setMaximumWidth(m_width);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        break;
    case sbr::sbrSpring:
        setMinimumWidth(m_width);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        break;
    case sbr::sbrContents: {
        // The 3 is the layout's spacing between picture and text; the 8 below covers the side
        // margins of 3 each and leaves 2 spare. A 50 pixel text with a 16 pixel picture needs 50 +
        // 19 + 8 = 77, so a panel of width 40 grows to 77 while one of width 96 stays at 96.
        const int pic = m_picture.isNull() ? 0 : m_picture.width() + 3;
        const int w = std::max(m_width, m_text->fontMetrics().horizontalAdvance(m_fullText) + pic + 8);
        setMinimumWidth(w);
        setMaximumWidth(w);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        break;
    }
    }
}

StatusBar::StatusBar(QWidget* parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumHeight(fontMetrics().height() + 8);
}

StatusPanel* StatusBar::Add(int index, const QString& key, const QString& text, sbr::AutoSize autoSize, int width)
{
    // Both checks come before the panel is created, so a refused call leaves the bar as it was.
    if (index < 0 || index > Count() + 1)
        vbRaise(vb::errIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    if (!key.isEmpty() && m_byKey.contains(key))
        vbRaise(vb::errKeyNotUnique);
    auto* p = new StatusPanel(key, this);
    // Width and mode go in before the text, because setText decides by the mode whether to shorten
    // or to resize.
    p->m_width = width;
    p->m_autoSize = autoSize;
    p->setText(text);
    p->applyWidth();
    p->installEventFilter(this);
    // With three panels, index 2 inserts at offset 1 and the former panels 2 and 3 become 3 and 4;
    // index 0 and index 4 both append.
    const int pos0 = index == 0 ? Count() : index - 1;
    m_panels.insert(m_panels.begin() + pos0, p);
    if (!key.isEmpty())
        m_byKey.insert(key, p);
    relayout();
    return p;
}

StatusPanel* StatusBar::Panel(int index) const
{
    if (index < 1 || index > Count())
        vbRaise(vb::errIndexOutOfBounds, QStringLiteral("Index out of bounds"));
    return m_panels[size_t(index - 1)];
}

StatusPanel* StatusBar::Panel(const QString& key) const
{
    StatusPanel* p = find(key);
    if (!p)
        vbRaise(vb::errElementNotFound, QStringLiteral("Element not found"));
    return p;
}

StatusPanel* StatusBar::find(const QString& key) const { return key.isEmpty() ? nullptr : m_byKey.value(key); }

void StatusBar::Remove(int index)
{
    // Raises on a bad index before anything is changed. Pointers to the removed panel are dangling
    // once this method returns.
    StatusPanel* p = Panel(index);
    m_panels.erase(m_panels.begin() + (index - 1));
    if (!p->m_key.isEmpty())
        m_byKey.remove(p->m_key);
    delete p;
    relayout();
}

void StatusBar::Clear()
{
    // A deleted widget leaves its parent's layout by itself, and no panel remains to be
    // renumbered, so no relayout is needed.
    for (StatusPanel* p : m_panels)
        delete p;
    m_panels.clear();
    m_byKey.clear();
}

void StatusBar::relayout()
{
    // A box layout appends, so all panels are taken out and put back in vector order. Removing a
    // widget from the layout does not delete it.
    for (StatusPanel* p : m_panels)
        m_layout->removeWidget(p);
    int i = 0;
    for (StatusPanel* p : m_panels) {
        p->m_index = ++i;
        m_layout->addWidget(p, p->m_autoSize == sbr::sbrSpring ? 1 : 0);
    }
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event)
{
    // Reacts to the release of any mouse button. The event is not consumed, so the panel still
    // receives it.
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto* p = qobject_cast<StatusPanel*>(watched))
            Q_EMIT PanelClick(p);
    return QWidget::eventFilter(watched, event);
}
