/*
 * Runs three option dialogs that turn images into a greeting program, a screensaver or a slide
 * show. Each fills its controls from a global settings record, keeps slider, scroll bar and number
 * box in step while open, and on Generate hides itself, stores the options back and calls the
 * matching builder. The greeting and screensaver dialogs share a base class that builds the
 * controls and asks for the output file. The caller supplies the images and the converter through
 * inputs, which must be filled before Generate is pressed.
 */
#include "sources/builderdialogs/BuilderDialogs.h"
#include "core/Conversions.h"
#include "core/Interaction.h"
#include "core/OleColor.h"
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const char* kGreetingSamples = "https://www.korvane-imaging.example/greetings/";
const char* kSaverSamples = "https://www.korvane-imaging.example/screensavers/";
const QString kTryAgain = QStringLiteral("There was an error!\r\nPlease try again.");

bool digitOrBackspace(QKeyEvent* k)
{
    // Keys without text, such as arrows and Shift, must pass for the box to stay usable; Return,
    // Enter, Escape and Tab must pass so that the dialog can act on them.
    if (k->key() == Qt::Key_Backspace || k->text().isEmpty() || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Return
        || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape)
        return true;
    return k->text().size() == 1 && k->text()[0].isDigit();
}

// The number-box rules shared by the quality and interval boxes: digits only, caret to the end on focus,
// and the value is clamped on leaving (an emptied box gets its default back as it is edited).
bool numberBoxEvent(QLineEdit* box, QEvent* e, const std::function<void()>& leave)
{
    switch (e->type()) {
    // True tells the caller's event filter to swallow the key; focus events give false, so the box
    // still handles them itself.
    case QEvent::KeyPress: return !digitOrBackspace(static_cast<QKeyEvent*>(e));
    // Delayed to the next turn of the event loop, because the box's own focus handling runs after
    // this filter and could move the caret again. With box as context, the timer does nothing if
    // the box is gone by then.
    case QEvent::FocusIn: QTimer::singleShot(0, box, [box] { box->end(false); }); break;
    case QEvent::FocusOut: leave(); break;
    default: break;
    }
    return false;
}

}  // namespace

// Turns the text of a number box into a whole number from min to max, or def when it cannot be
// read; def itself is not clamped. Halves round to the even neighbour: with 1 to 9, "2.5" gives 2,
// "3.5" gives 4 and "12" gives 9.
int clampedBoxValue(const QString& text, int def, int min, int max)
{
    if (!conv::isNumeric(text))
        return def;
    try {
        // Clamping happens on the double, before the cast, because a huge number such as 1e12
        // would not fit an int.
        return static_cast<int>(std::clamp(conv::roundHalfEven(conv::toDouble(text)), double(min), double(max)));
    } catch (...) {
        return def;
    }
}

// Holds a reference to the record, so the record must outlive the dialog. The values are not
// filled in here: each derived constructor calls subSetupCommon once the controls and their
// connections exist.
BuilderDemoDialog::BuilderDemoDialog(BuilderSettingsRecord& record, bool greeting, QWidget* parent)
    : QDialog(parent), m_record(record)
{
    setWindowTitle(greeting ? QStringLiteral("Generate a greeting image") : QStringLiteral("Generate a screensaver"));
    Label1 = new QLabel(QStringLiteral("Select a plugin"));
    lstTemplate = new QListWidget;
    lstTemplate->addItem(QStringLiteral("Fireworks"));
    lstTemplate->setMaximumHeight(60);
    auto* fMultipages = new QGroupBox(QStringLiteral("Options"));
    sldQuality = new QSlider(Qt::Horizontal);
    sldQuality->setRange(1, 100);
    tTransition = new QLineEdit;
    tTransition->setMaximumWidth(50);
    tTransitionD = new QScrollBar(Qt::Vertical);
    tTransitionD->setRange(1, 100);
    // Puts 100 at the top, so moving the thumb up raises the number. The bar takes the height of
    // the box, and the two look like a spin box.
    tTransitionD->setInvertedAppearance(true);
    tTransitionD->setFixedHeight(tTransition->sizeHint().height());
    chkProcessTaskBasket = new QCheckBox(QStringLiteral("Process task basket"));
    auto* opts = new QGridLayout(fMultipages);
    opts->addWidget(new QLabel(QStringLiteral("Image Quality :")), 0, 0);
    opts->addWidget(sldQuality, 0, 1);
    opts->addWidget(tTransition, 0, 2);
    opts->addWidget(tTransitionD, 0, 3);
    opts->addWidget(chkProcessTaskBasket, 1, 0, 1, 4);
    cmdGenerate = new QPushButton(QStringLiteral("Generate"));
    cmdCancel = new QPushButton(QStringLiteral("Exit"));
    lblDraskell = new QLabel(QStringLiteral("<a href=\"%1\">Click here to learn more...</a>")
                                 .arg(QLatin1String(greeting ? kGreetingSamples : kSaverSamples)));
    lblDraskell->setCursor(Qt::PointingHandCursor);
    // The label does not open links by itself; it emits linkActivated, and the address goes
    // through ui().
    connect(lblDraskell, &QLabel::linkActivated, this, [](const QString& url) { ui().openUrl(QUrl(url)); });
    Label5 = new QLabel(QStringLiteral("More imaging tools from Korvane Imaging: batch converters, viewers and "
                                       "screensaver plugins."));
    Label5->setWordWrap(true);
    // Adding the widgets to a layout of the dialog makes the dialog their parent, so it deletes
    // them with itself.
    auto* root = new QVBoxLayout(this);
    root->addWidget(Label1);
    root->addWidget(lstTemplate);
    root->addWidget(fMultipages);
    if (greeting) {
        // Label3 gets a widget only for a greeting, so code shared by both dialogs must not count
        // on it.
        Label3 = new QLabel(QStringLiteral("USAGE: When you run a greeting image, you can press 'F' to toggle "
                                           "between fullscreen and fixed image size"));
        Label3->setWordWrap(true);
        root->addWidget(Label3);
    }
    root->addWidget(lblDraskell);
    root->addWidget(Label5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdGenerate);
    buttons->addWidget(cmdCancel);
    root->addLayout(buttons);

    // Slider and scroll bar set each other without looping, because setValue emits nothing when
    // the value is unchanged. Moving the slider to 40 sets the bar to 40, the bar writes the text
    // and sets the slider to 40 again, and there it ends.
    connect(sldQuality, &QSlider::valueChanged, this, [this](int v) {
        tTransitionD->setValue(v);
        tTransition->setText(QString::number(v));
    });
    connect(tTransitionD, &QScrollBar::valueChanged, this, [this](int v) {
        tTransition->setText(QString::number(v));
        sldQuality->setValue(v);
    });
    // An emptied box shows 1 at once, selected so that the next digit replaces it. setText does
    // not emit textEdited, so this does not call itself.
    connect(tTransition, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.isEmpty()) {
            tTransition->setText(QStringLiteral("1"));
            tTransition->selectAll();
        }
    });
    tTransition->installEventFilter(this);
    connect(cmdGenerate, &QPushButton::clicked, this, [this] { cmdGenerate_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    lstTemplate->setCurrentRow(0);
}

// On leaving the box, the typed number goes to the scroll bar, which passes it on to the slider.
// Typing 250 gives 100; text that is no number brings back the bar's value.
bool BuilderDemoDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tTransition && numberBoxEvent(tTransition, event, [this] {
            tTransitionD->setValue(clampedBoxValue(tTransition->text(), tTransitionD->value(), 1, 100));
            // Needed even though the bar's signal writes the text: with the bar already at 100,
            // typing 250 changes nothing there, no signal comes, and the box would go on showing
            // 250.
            tTransition->setText(QString::number(tTransitionD->value()));
        }))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Clamps what the record holds, so a stored 0 shows as 1. Only a stored 1 ticks the check box.
void BuilderDemoDialog::subSetupCommon()
{
    const int q = std::clamp<int>(m_record.Quality, 1, 100);
    sldQuality->setValue(q);
    tTransitionD->setValue(q);
    // Written directly because the slider already stands at 1 after its range was set: a stored 1
    // would change nothing, send no signal and leave the box empty.
    tTransition->setText(QString::number(q));
    chkProcessTaskBasket->setChecked(m_record.ProcessTaskBasket == 1);
}

void BuilderDemoDialog::saveSetupCommon()
{
    // Quality is read from the slider and not from the box, so a typed number counts once leaving
    // the box has passed it on. Its range of 1 to 100 fits the 16 bits.
    m_record.Quality = static_cast<int16_t>(sldQuality->value());
    m_record.ProcessTaskBasket = chkProcessTaskBasket->isChecked() ? 1 : 0;
}

// Asks where to save and returns the path with its extension, or "" when the user cancels. The
// extension must be given in lower case, with its dot, and be four characters long, as it is
// compared with the last four of the path.
QString BuilderDemoDialog::askOutput(const QString& title, const QString& filter, const QString& extension)
{
    FileDialogRequest req;
    req.save = true;
    req.title = title;
    req.filter = filter;
    req.flags = 5;
    // This dialog is hidden by the time the question appears, so its parent window owns the file
    // dialog.
    req.owner = parentWidget();
    QString path = dialogfolder::fileDialog(req).fileName;
    if (path.isEmpty())
        return {};
    // "Card.EXE" is kept as typed, "card" becomes "card.exe" and "card.v2" becomes "card.v2.exe".
    if (path.right(4).toLower() != extension)
        path += extension;
    return path;
}

frmGreetingDemo::frmGreetingDemo(QWidget* parent) : BuilderDemoDialog(GreetingSettings, true, parent)
{
    subSetupCommon();
}

// The options are stored before the file is asked for, so they are kept even when the user cancels
// there. The dialog ends as accepted in every case that returns normally: file made, question
// cancelled or plugin missing.
void frmGreetingDemo::cmdGenerate_Click()
{
    saveSetupCommon();
    hide();
    const QString path = askOutput(QStringLiteral("Save as greeting image"),
                                   QStringLiteral("Greeting images (*.exe)|*.exe"), QStringLiteral(".exe"));
    if (!path.isEmpty()) {
        // The plugin is fetched only once a path is known, so a cancelled question extracts
        // nothing.
        const QString tpl = fncGetExtractPluginPath(QStringLiteral("GREETING"));
        if (tpl.isEmpty())
            MsgBox(kTryAgain, vbmsg::vbInformation);
        else
            subMakeSingleScreensaver(tpl, path, inputs.shownFile, GreetingSettings.Quality,
                                     GreetingSettings.ProcessTaskBasket, true, inputs.convert);
    }
    accept();
}

frmScreensaverDemo::frmScreensaverDemo(QWidget* parent) : BuilderDemoDialog(ScreensaverSettings, false, parent)
{
    subSetupCommon();
}

// bSaveType selects both the title and the builder: 0 makes a screensaver from the one file in
// inputs.shownFile, another value makes it from inputs.rows.
void frmScreensaverDemo::cmdGenerate_Click()
{
    hide();
    saveSetupCommon();
    const QString path = askOutput(bSaveType == 0 ? QStringLiteral("Save as single-image screensaver")
                                                  : QStringLiteral("Save as screensaver"),
                                   QStringLiteral("Screensaver file (*.scr)|*.scr"), QStringLiteral(".scr"));
    if (!path.isEmpty()) {
        const QString tpl = fncGetExtractPluginPath(QStringLiteral("SCREENSAVER"));
        // Stands in when the caller gave no progress display; it is declared here so that it lives
        // through the builder's call.
        NullProgress none;
        if (tpl.isEmpty())
            MsgBox(kTryAgain, vbmsg::vbInformation);
        else if (bSaveType == 0)
            subMakeSingleScreensaver(tpl, path, inputs.shownFile, ScreensaverSettings.Quality,
                                     ScreensaverSettings.ProcessTaskBasket, true, inputs.convert);
        else
            subGenerateScreenSaver(tpl, path, true, inputs.rows, ScreensaverSettings.Quality,
                                   ScreensaverSettings.ProcessTaskBasket, inputs.convert,
                                   inputs.progress ? *inputs.progress : none);
    }
    accept();
}

// Builds the window, connects the controls and only then loads the stored values, so those values
// also travel through the connections.
frmSlideShow::frmSlideShow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Generate Slide show"));
    auto* Picture5 = new QWidget;
    Picture5->setAutoFillBackground(true);
    // A style sheet on a widget reaches its children too, which gives both labels of the band the
    // same colours.
    Picture5->setStyleSheet(QStringLiteral("background: #1e3c8c; color: white"));
    auto* band = new QVBoxLayout(Picture5);
    auto* Label18 = new QLabel(QStringLiteral("Slide Show"));
    QFont big = Label18->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    Label18->setFont(big);
    band->addWidget(Label18);
    band->addWidget(new QLabel(QStringLiteral("Generate Standalone Slide Show")));
    auto* Label1 = new QLabel(QStringLiteral(
        "With the same image basket, a self-contained executable slideshow can be generated quickly. The source "
        "files can be from any of the file formats supported, and the application will convert into an "
        "appropriate format for use in the resulting document"));
    Label1->setWordWrap(true);
    auto* Frame1 = new QGroupBox(QStringLiteral("Slide Show Options"));
    auto* g = new QGridLayout(Frame1);
    sldQuality = new QSlider(Qt::Horizontal);
    sldQuality->setRange(1, 100);
    lblQuality = new QLabel;
    txtInterval = new QLineEdit;
    txtInterval->setMaximumWidth(40);
    vsInterval = new QScrollBar(Qt::Vertical);
    vsInterval->setRange(1, 9);
    vsInterval->setInvertedAppearance(true);
    vsInterval->setFixedHeight(txtInterval->sizeHint().height());
    cmdPageBackgroundColor = new QPushButton;
    cmdPageBackgroundColor->setFixedSize(40, 22);
    chkProcessEditingList = new QCheckBox(QStringLiteral("Process Tasks Basket"));
    g->addWidget(new QLabel(QStringLiteral("Slide Show Quality :")), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Optimize for Size")), 1, 0);
    g->addWidget(sldQuality, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Optimize for Quality")), 1, 2);
    g->addWidget(lblQuality, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Interval ( in secs) :")), 2, 0);
    auto* spin = new QHBoxLayout;
    spin->addWidget(txtInterval);
    spin->addWidget(vsInterval);
    spin->addStretch();
    g->addLayout(spin, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Background Color :")), 3, 0);
    g->addWidget(cmdPageBackgroundColor, 3, 1);
    g->addWidget(chkProcessEditingList, 4, 0, 1, 3);
    cmdCreate = new QPushButton(QStringLiteral("&Generate"));
    cmdCancel = new QPushButton(QStringLiteral("C&ancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCreate);
    buttons->addWidget(cmdCancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Picture5);
    root->addWidget(Label1);
    root->addWidget(Frame1);
    root->addLayout(buttons);

    connect(sldQuality, &QSlider::valueChanged, this, [this](int v) { lblQuality->setText(QString::number(v)); });
    connect(vsInterval, &QScrollBar::valueChanged, this, [this](int v) { txtInterval->setText(QString::number(v)); });
    // As soon as the box is emptied it shows 3, selected for overtyping. The scroll bar learns of
    // typed text only when the box is left.
    connect(txtInterval, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.isEmpty()) {
            txtInterval->setText(QStringLiteral("3"));
            txtInterval->selectAll();
        }
    });
    txtInterval->installEventFilter(this);
    connect(cmdPageBackgroundColor, &QPushButton::clicked, this, &frmSlideShow::cmdPageBackgroundColor_Click);
    connect(cmdCreate, &QPushButton::clicked, this, &frmSlideShow::cmdCreate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    subSetupSlideShow();
}

// Values outside their ranges are pulled in: a stored interval of 20 shows as 9 and a quality of 0
// as 1.
void frmSlideShow::subSetupSlideShow()
{
    setBackColor(static_cast<uint32_t>(SlideShowSettings.bgColor));
    const int interval = std::clamp<int>(SlideShowSettings.Interval, 1, 9);
    // The box and the quality label are set directly, since a control that already holds the
    // stored value, such as 1, sends no signal to fill them.
    txtInterval->setText(QString::number(interval));
    vsInterval->setValue(interval);
    const int q = std::clamp<int>(SlideShowSettings.Quality, 1, 100);
    sldQuality->setValue(q);
    lblQuality->setText(QString::number(q));
    chkProcessEditingList->setChecked(SlideShowSettings.ProcessTaskBasket == 1);
}

// Unlike the quality box, this one falls back to 3 when its text is no number, whatever the scroll
// bar shows. Writing the text afterwards corrects a typed 12 even when the bar already stood at 9.
bool frmSlideShow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtInterval && numberBoxEvent(txtInterval, event, [this] {
            vsInterval->setValue(clampedBoxValue(txtInterval->text(), 3, 1, 9));
            txtInterval->setText(QString::number(vsInterval->value()));
        }))
        return true;
    return QDialog::eventFilter(watched, event);
}

// m_back is the value that gets saved and built with; the button's style only displays it. An OLE
// colour keeps red in its lowest byte, so 0x0000FF appears as "#ff0000".
void frmSlideShow::setBackColor(uint32_t ole)
{
    m_back = ole;
    cmdPageBackgroundColor->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid gray").arg(ole::toQColor(ole).name()));
}

void frmSlideShow::cmdPageBackgroundColor_Click()
{
    const std::optional<QColor> c = ui().colorDialog(this, ole::toQColor(m_back), false);
    // Without a chosen colour the present one stays.
    if (c && c->isValid())
        setBackColor(ole::fromQColor(*c));
}

void frmSlideShow::cmdCreate_Click()
{
    hide();
    // Read from the box with the same limits as on leaving it, so a number still being typed
    // counts too.
    const int16_t interval = static_cast<int16_t>(clampedBoxValue(txtInterval->text(), 3, 1, 9));
    // Colour and interval reach the builder through this global record and not as arguments, so
    // both must be set before MkSlideShow is called. The cast keeps the bits of the colour, and
    // subSetupSlideShow casts them back.
    SlideShowPayloadOptions.BackColor = static_cast<int32_t>(m_back);
    SlideShowPayloadOptions.Interval = interval;
    SlideShowSettings.bgColor = static_cast<int32_t>(m_back);
    SlideShowSettings.Interval = interval;
    SlideShowSettings.ProcessTaskBasket = chkProcessEditingList->isChecked() ? 1 : 0;
    SlideShowSettings.Quality = static_cast<int16_t>(sldQuality->value());
    NullProgress none;
    MkSlideShow(SlideShowSettings.Quality, SlideShowSettings.ProcessTaskBasket, inputs.rows, inputs.convert,
                inputs.progress ? *inputs.progress : none);
    // Reached only when MkSlideShow returns normally; the settings above have been stored either
    // way.
    accept();
}
