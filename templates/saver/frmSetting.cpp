/*
 * Builds the dialog in code, fills it from the settings store and writes it back on Ok. The scroll
 * bars hold the numbers: typed text is clamped into its bar, a bar's change is written back to its
 * box, and saving reads the bars alone. The signals are connected before Form_Load runs, because
 * loading fills the boxes through them. The constructor and the event filter share the list of box
 * and bar pairs.
 */
#include "templates/saver/frmSetting.h"
#include "core/Interaction.h"
#include "core/OleColor.h"
#include "templates/saver/SaverSettings.h"
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

namespace saver {

namespace {
const char* kHomePage = "https://www.korvane-imaging.example/";
const char* kSamplesPage = "https://www.korvane-imaging.example/screensavers/";
}

frmSetting::frmSetting(QSettings& store, QWidget* parent) : QDialog(parent), m_store(store)
{
    setWindowTitle(QStringLiteral("Setting - Fireworks"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    auto* grid = new QGridLayout;
    // The box and bar pointers come in by reference, so this sets the dialog's own members. The
    // range given here is also the one boxLostFocus clamps typed numbers to. With `every` set each
    // edit is applied at once, otherwise only when the box loses the focus.
    auto addPair = [&](int row, const QString& caption, QLineEdit*& box, QScrollBar*& bar, int min, int max, int start,
                       bool every) {
        grid->addWidget(new QLabel(caption), row, 0);
        box = new QLineEdit;
        box->setMaximumWidth(70);
        bar = new QScrollBar(Qt::Vertical);
        bar->setRange(min, max);
        bar->setValue(start);
        bar->setInvertedAppearance(true);  // the up arrow raises the value
        bar->setFixedHeight(box->sizeHint().height());
        grid->addWidget(box, row, 1);
        grid->addWidget(bar, row, 2);
        box->installEventFilter(this);
        m_pairs.append({box, bar, every});
    };
    addPair(0, QStringLiteral("Launch Rate (milli-secs)"), tLaunchRate, VLaunchRate, 1, 5000, 1000, true);
    auto* label5 = new QLabel(QStringLiteral("1000 = 1 sec"));
    label5->setStyleSheet(QStringLiteral("color: red"));
    grid->addWidget(label5, 0, 3);
    addPair(1, QStringLiteral("Rocket Speed"), tRocketSpeed, VRocketSpeed, 1, 50, 1, true);
    addPair(2, QStringLiteral("Tail Length"), tTailLength, VTailLength, 1, 255, 1, true);
    addPair(3, QStringLiteral("Transition (in sec)"), tTransition, vTransition, 1, 60, 1, false);
    auto* label7 = new QLabel(QStringLiteral("Only for multi-images"));
    label7->setStyleSheet(QStringLiteral("color: red"));
    grid->addWidget(label7, 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("Background color")), 4, 0);
    cmdbg = new QPushButton;
    cmdbg->setFixedSize(40, 22);
    grid->addWidget(cmdbg, 4, 1);

    auto* fItem = new QGroupBox(QStringLiteral("Firework explosions"));
    auto* shapes = new QVBoxLayout(fItem);
    // The order must match the arrays in Form_Load and SaveSettings_Click: box 0, "Mono Color", is
    // ShowRegular and box 4, "Multi Colors", is ShowRandom.
    const char* names[5] = {"Mono Color", "Smiley", "Star", "Spiral", "Multi Colors"};
    for (int i = 0; i < 5; ++i) {
        chkShape[i] = new QCheckBox(QLatin1String(names[i]));
        shapes->addWidget(chkShape[i]);
    }
    chkPlayMusic = new QCheckBox(QStringLiteral("Play background music"));
    chkUseDesktop = new QCheckBox(QStringLiteral("Use desktop as background"));
    SaveSettings = new QPushButton(QStringLiteral("Ok"));
    SaveSettings->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    lblKorvane =
        new QLabel(QStringLiteral("<a href=\"%1\">www.korvane-imaging.example</a>").arg(QLatin1String(kHomePage)));
    lblSample = new QLabel(
        QStringLiteral(
            "<a href=\"%1\" style=\"color:blue\">Learn more about other screensaver plugins available ...</a>")
            .arg(QLatin1String(kSamplesPage)));
    for (QLabel* l : {lblKorvane, lblSample}) {
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        l->setCursor(Qt::PointingHandCursor);
        // QLabel does not open external links unless told to, so the click arrives here as a
        // signal.
        connect(l, &QLabel::linkActivated, this, [](const QString& url) { ui().openUrl(QUrl(url)); });
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SaveSettings);
    buttons->addWidget(cmdCancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addWidget(fItem);
    root->addWidget(chkPlayMusic);
    root->addWidget(chkUseDesktop);
    root->addWidget(lblSample);
    root->addWidget(lblKorvane);
    root->addLayout(buttons);
    root->setSizeConstraint(QLayout::SetFixedSize);

    for (const Pair& p : m_pairs) {
        // The pair is captured by value, as the loop variable is gone when the signal fires.
        // setText does not emit textEdited, so writing the box from the bar does not come back
        // through boxChanged.
        connect(p.bar, &QScrollBar::valueChanged, this, [p](int v) { p.box->setText(QString::number(v)); });
        connect(p.box, &QLineEdit::textEdited, this, [this, p] { boxChanged(p); });
    }
    connect(cmdbg, &QPushButton::clicked, this, &frmSetting::cmdbg_Click);
    connect(SaveSettings, &QPushButton::clicked, this, &frmSetting::SaveSettings_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

void frmSetting::Form_Load()
{
    const SaverSettings s = readSaverSettings(m_store, true);
    // The boxes start empty and mirror their bar from its first change on.
    for (auto [bar, v] : {std::pair{VTailLength, int(s.TailLength)}, std::pair{VLaunchRate, int(s.LaunchRate)},
                          std::pair{VRocketSpeed, int(s.RocketSpeed)}, std::pair{vTransition, int(s.Transition)}}) {
        // setValue emits nothing when the value stays the same. A stored TailLength of 1 equals
        // the bar's start value and would leave its box empty, so the signal is emitted by hand.
        if (bar->value() == v)
            bar->valueChanged(v);
        bar->setValue(v);
    }
    setBackColor(static_cast<uint32_t>(s.BgColor));
    const uint8_t shapes[5] = {s.ShowRegular, s.ShowSmiley, s.ShowStar, s.ShowSpiral, s.ShowRandom};
    for (int i = 0; i < 5; ++i)
        chkShape[i]->setChecked(shapes[i] != 0);
    chkPlayMusic->setChecked(s.PlayMusic != 0);
    chkUseDesktop->setChecked(s.UseDesktop == 1);
}

void frmSetting::setBackColor(uint32_t ole)
{
    // The number is kept in its stored form and only converted for display, so Ok without a colour
    // choice writes back the same value.
    m_bg = ole;
    cmdbg->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray").arg(ole::toQColor(ole).name()));
}

bool frmSetting::subNumericKeyFilter(int key, const QString& text)
{
    // Backspace carries a control character as its text, so it has to be recognised by its key
    // code before the digit test.
    if (key == Qt::Key_Backspace)
        return true;
    return text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
}

bool frmSetting::eventFilter(QObject* watched, QEvent* event)
{
    for (const Pair& p : m_pairs) {
        if (watched != p.box)
            continue;
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Keys without text, such as the arrows, and the keys that drive the dialog skip the
            // digit filter. Without this exception Return, Escape and Tab would be swallowed in
            // the boxes.
            const bool editing = !k->text().isEmpty() && k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter
                                 && k->key() != Qt::Key_Escape && k->key() != Qt::Key_Tab;
            if (editing && !subNumericKeyFilter(k->key(), k->text()))
                return true;
        } else if (event->type() == QEvent::FocusIn) {
            // The filter runs before the line edit handles the event itself, and that handling may
            // select the text. Waiting for the next event loop turn lets the cursor placement win.
            // With the box as context the call is dropped if the box is destroyed first.
            QTimer::singleShot(0, p.box, [b = p.box] {
                b->deselect();
                b->end(false);
            });
        } else if (event->type() == QEvent::FocusOut) {
            boxLostFocus(p);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSetting::boxChanged(const Pair& p)
{
    // A box emptied by an edit gets the bar's number back, selected, so that the next digit typed
    // replaces it.
    if (p.box->text().isEmpty()) {
        p.box->setText(QString::number(p.bar->value()));
        p.box->selectAll();
        return;
    }
    if (p.followsEveryEdit)
        boxLostFocus(p);
}

void frmSetting::boxLostFocus(const Pair& p)
{
    bool ok = false;
    const qlonglong v = p.box->text().toLongLong(&ok);
    int value = p.bar->value();
    // In the Tail Length box 300 becomes 255 and 0 becomes 1. Empty text keeps the bar's present
    // value.
    if (ok)
        value = static_cast<int>(std::clamp<qlonglong>(v, p.bar->minimum(), p.bar->maximum()));
    else if (p.box->text().size() > 0)  // too many digits for any number: the maximum
        value = p.bar->maximum();
    // The position is saved first because both the bar's signal and setText below move the cursor
    // to the end. Typing a third digit into Rocket Speed, as in 505, gives 50, and cursor position
    // 3 is cut to 2.
    const int cursor = p.box->cursorPosition();
    p.bar->setValue(value);
    // Needed besides the bar's signal: with the bar already at 255, the text 2555 clamps to 255
    // again, no signal comes and the box would keep the wrong text.
    p.box->setText(QString::number(value));
    p.box->setCursorPosition(std::min<int>(cursor, p.box->text().size()));
}

void frmSetting::cmdbg_Click()
{
    const std::optional<QColor> c = ui().colorDialog(this, ole::toQColor(m_bg), true);
    // A cancelled colour dialog gives no value and leaves the old colour.
    if (c && c->isValid())
        setBackColor(ole::fromQColor(*c));
}

void frmSetting::SaveSettings_Click()
{
    auto put = [&](const char* key, qlonglong v) { m_store.setValue(QLatin1String(key), QString::number(v)); };
    put("TailLength", VTailLength->value());
    put("LaunchRate", VLaunchRate->value());
    put("RocketSpeed", VRocketSpeed->value());
    put("Transition", vTransition->value());
    const char* keys[5] = {"ShowRegular", "ShowSmiley", "ShowStar", "ShowSpiral", "ShowRandom"};
    bool any = false;
    for (int i = 0; i < 5; ++i) {
        put(keys[i], chkShape[i]->isChecked() ? 1 : 0);
        any = any || chkShape[i]->isChecked();
    }
    put("UseDesktop", chkUseDesktop->isChecked() ? 1 : 0);
    // Stored as a signed number, so a colour with its top bit set is written negative: 0x80000007
    // becomes -2147483641.
    put("BgColor", static_cast<int32_t>(m_bg));
    put("PlayMusic", chkPlayMusic->isChecked() ? 1 : 0);
    // With no shape ticked, this overwrites the 0 just written in the loop, so the store ends up
    // with at least one shape on.
    if (!any)
        put("ShowRegular", 1);
    // Writes the keys out before accept ends the dialog, rather than at some later time.
    m_store.sync();
    accept();
}

}  // namespace saver
