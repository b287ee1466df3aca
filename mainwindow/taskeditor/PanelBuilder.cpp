/*
 * Creates the widgets and layouts the task panels are made of, with shared sizes, spacing and
 * ranges. Each widget gets its parent at creation, so Qt's parent owns and deletes it and callers
 * keep plain pointers. The larger makers are built from the smaller ones, and hand controls back
 * through reference parameters. Apart from the option groups' exclusivity, no behaviour is
 * connected here; the tasks do that themselves.
 */
#include "mainwindow/taskeditor/PanelBuilder.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>

namespace panelbuild {
QLineEdit* box(const char* name, QWidget* parent, const QString& text, int maxLength)
{
    auto* e = named(new QLineEdit(text, parent), name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    e->setFixedWidth(60);
    return e;
}

QCheckBox* check(const char* name, const QString& caption, QWidget* parent)
{
    return named(new QCheckBox(caption, parent), name);
}

QList<QRadioButton*> options(const char* name, const QStringList& captions, QWidget* parent)
{
    QList<QRadioButton*> group;
    // Names carry the index, so "optFlip" gives optFlip_0 and optFlip_1. The temporary Latin-1
    // bytes live until the statement ends, and named copies them before that.
    for (int i = 0; i < captions.size(); ++i)
        group << named(new QRadioButton(captions[i], parent),
                       QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i).toLatin1().constData());
    // Each group is exclusive on its own even when it shares a parent with another group.
    for (QRadioButton* b : group)
        b->setAutoExclusive(false);
    // With A checked, a click on B turns B on, which unchecks A; A's own handler then finds B
    // checked and does nothing. The lambda holds a copy of the list, so it outlives this function,
    // and the connection ends with its button.
    for (QRadioButton* b : group)
        QObject::connect(b, &QRadioButton::toggled, b, [group, b](bool on) {
            if (!on) {
                // A click on the checked button keeps it checked, as an option group does.
                bool any = false;
                for (QRadioButton* o : group)
                    any = any || o->isChecked();
                // Because of this the last checked button cannot be cleared, by code either; a new
                // group has none checked until one is set. A click on the checked button therefore
                // emits toggled twice, off and then on.
                if (!any)
                    b->setChecked(true);
                return;
            }
            for (QRadioButton* o : group)
                if (o != b)
                    o->setChecked(false);
        });
    return group;
}

QScrollBar* spin(const char* name, QWidget* parent, int minimum, int maximum)
{
    auto* s = named(new QScrollBar(Qt::Vertical, parent), name);
    s->setRange(minimum, maximum);
    s->setSingleStep(1);
    s->setPageStep(5);
    // A vertical scroll bar normally grows downwards; inverting it puts the minimum at the bottom.
    s->setInvertedAppearance(true);
    s->setFixedSize(16, 24);
    return s;
}

QSlider* slider(const char* name, QWidget* parent, int minimum, int maximum, int page)
{
    auto* s = named(new QSlider(Qt::Horizontal, parent), name);
    s->setRange(minimum, maximum);
    s->setPageStep(page);
    return s;
}

QLabel* label(const QString& text, QWidget* parent, const char* name)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    return l;
}

QWidget* pane(const char* name, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QGridLayout* grid(QWidget* w)
{
    // Passing w installs the layout on it. A widget holds only one layout, so call grid or row
    // once for each widget.
    auto* g = new QGridLayout(w);
    g->setContentsMargins(4, 4, 4, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    return g;
}

QHBoxLayout* row(QWidget* w)
{
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    return h;
}

void sliderRow(QGridLayout* g, int r, QSlider* s, QLabel*& value, const char* valueName, QWidget* parent,
               const QString& caption)
{
    // The caption uses row r and pushes the rest down by one: from row 5 the slider sits in 6 and
    // the value in 7. Without a caption the slider stays in r.
    if (!caption.isEmpty())
        g->addWidget(label(caption, parent), r++, 0, 1, 2);
    g->addWidget(s, r, 0, 1, 2);
    g->addWidget(label(QStringLiteral("Value:"), parent), r + 1, 0);
    // Shows the slider's value at this moment only; the caller has to update the label on later
    // changes.
    value = label(QString::number(s->value()), parent, valueName);
    g->addWidget(value, r + 1, 1);
}

void levelPanel(QWidget* p, QSlider*& s, const char* sn, QLabel*& value, const char* vn, QCheckBox*& r, const char* rn,
                QCheckBox*& gr, const char* gn, QCheckBox*& b, const char* bn)
{
    auto* lg = grid(p);
    s = slider(sn, p, 0, 100, 5);
    sliderRow(lg, 0, s, value, vn, p);
    auto* rowW = new QWidget(p);
    auto* h = row(rowW);
    r = check(rn, QStringLiteral("Red"), rowW);
    gr = check(gn, QStringLiteral("Green"), rowW);
    b = check(bn, QStringLiteral("Blue"), rowW);
    h->addWidget(r);
    h->addWidget(gr);
    h->addWidget(b);
    // The uncaptioned slider above took rows 0 and 1, so the channel boxes go in row 2. They have
    // a row widget of their own so that their widths do not follow the grid's two columns.
    lg->addWidget(rowW, 2, 0, 1, 2);
}
}  // namespace panelbuild
