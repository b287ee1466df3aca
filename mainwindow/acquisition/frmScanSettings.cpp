/*
 * Lets the user set up a scanner: it lists the options the device reports, sends each change to
 * the device and shows what the device then has. Device calls are posted to m_worker as a job with
 * a second function that handles the result; the two share an Answer, which showAnswer() and
 * showOptions() turn into rows, page sizes and the preview's outline. Choices are collected in
 * m_profile, where device options are kept as name and text and the page choices as fields. The
 * constructor builds the widgets first and opens the device last, and finish() ends the worker.
 */
#include "mainwindow/acquisition/frmScanSettings.h"
#include "mainwindow/acquisition/ScanOptionRow.h"
#include "mainwindow/acquisition/ScanPreviewPane.h"
#include "platform/imagebox/box/ImageBox.h"
#include "platform/sane/SaneOptionAccess.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <sane/saneopts.h>
#include <algorithm>

using sane::Option;

namespace {
// The usual settings under the names a user looks for, in this order; the page size follows the resolution.
const std::pair<const char*, const char*> kCommon[] = {{SANE_NAME_SCAN_SOURCE, "Source"},
                                                       {SANE_NAME_SCAN_MODE, "Mode"},
                                                       {SANE_NAME_SCAN_RESOLUTION, "Resolution"},
                                                       {SANE_NAME_BRIGHTNESS, "Brightness"},
                                                       {SANE_NAME_CONTRAST, "Contrast"}};
// A preview is read at about this resolution: enough to place the area, quick to read.
constexpr double kPreviewDpi = 50;

QFont boldOf(QFont f)
{
    f.setBold(true);
    return f;
}
}

frmScanSettings::frmScanSettings(const QString& device, const sane::ScanProfile& stored, Purpose purpose,
                                 QWidget* owner)
    : QDialog(owner), m_device(device), m_purpose(purpose), m_profile(stored)
{
    setObjectName(QStringLiteral("frmScanSettings"));
    setWindowTitle(QStringLiteral("Scanner Settings"));
    // The thread first: no SANE call may be starting a backend's thread while ours starts.
    m_worker = std::make_unique<sane::DeviceWorker>(this);

    auto* layout = new QVBoxLayout(this);
    lblDevice = new QLabel(QStringLiteral("Device: %1").arg(device), this);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    lblDevice->setFont(boldOf(lblDevice->font()));
    layout->addWidget(lblDevice);

    auto* columns = new QHBoxLayout;
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("picSettings"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* settings = new QWidget(scroll);
    auto* left = new QVBoxLayout(settings);
    left->setContentsMargins(0, 0, 8, 0);

    auto* scan = new QGroupBox(QStringLiteral("Scan"), settings);
    m_commonForm = new QFormLayout(scan);
    for (const auto& [name, label] : kCommon) {
        const QString n = QString::fromLatin1(name);
        // Only the resolution row offers a list of usual values.
        auto row = std::make_unique<ScanOptionRow>(scan, QString::fromLatin1(label), n == u"resolution");
        row->changed = [this](const QString& option, const QString& text) { postSettings({{option, text}}); };
        m_commonForm->addRow(row->label(), row->field());
        // Hidden until showOptions() finds the option among those of the device; a scanner without
        // a contrast setting never shows that row.
        row->setVisible(false);
        // The form keeps the order in which rows are added, so adding the page size here puts it
        // right below the resolution. It too stays hidden until the device's scan area is known.
        if (n == u"resolution") {
            m_pageSizeLabel = new QLabel(QStringLiteral("Page size:"), scan);
            cboPageSize = new QComboBox(scan);
            cboPageSize->setObjectName(QStringLiteral("cboPageSize"));
            m_pageSizeLabel->setBuddy(cboPageSize);
            connect(cboPageSize, &QComboBox::activated, this, [this](int i) { cboPageSize_Click(i); });
            m_commonForm->addRow(m_pageSizeLabel, cboPageSize);
            m_pageSizeLabel->setVisible(false);
            cboPageSize->setVisible(false);
        }
        m_common[n] = std::move(row);
    }
    left->addWidget(scan);

    auto* pages = new QGroupBox(QStringLiteral("Pages"), settings);
    auto* pagesForm = new QFormLayout(pages);
    spnPages = new QSpinBox(pages);
    spnPages->setObjectName(QStringLiteral("spnPages"));
    spnPages->setRange(0, 9999);
    // Shown in place of the lowest value, so 0 reads as "All".
    spnPages->setSpecialValueText(QStringLiteral("All"));
    spnPages->setToolTip(QStringLiteral("How many sheets to read from the feeder"));
    pagesForm->addRow(QStringLiteral("Sheets from the feeder:"), spnPages);
    chkManualDuplex =
        new QCheckBox(QStringLiteral("Manual duplex (scan the fronts, turn the stack, scan the backs)"), pages);
    chkManualDuplex->setObjectName(QStringLiteral("chkManualDuplex"));
    pagesForm->addRow(chkManualDuplex);
    chkLeaveOutBlank = new QCheckBox(QStringLiteral("Leave out blank pages"), pages);
    chkLeaveOutBlank->setObjectName(QStringLiteral("chkLeaveOutBlank"));
    spnBlankShare = new QDoubleSpinBox(pages);
    spnBlankShare->setObjectName(QStringLiteral("spnBlankShare"));
    // Set before the range and the value, because the box rounds both to its decimals: with the
    // default of two, 0.126 would become 0.13.
    spnBlankShare->setDecimals(3);
    spnBlankShare->setRange(sane::kBlankShareMin, sane::kBlankShareMax);
    spnBlankShare->setSingleStep(0.005);
    spnBlankShare->setSuffix(QStringLiteral(" %"));
    spnBlankShare->setToolTip(QStringLiteral("A page with fewer dark pixels than this share counts as blank"));
    auto* blankRow = new QHBoxLayout;
    blankRow->addWidget(chkLeaveOutBlank);
    blankRow->addWidget(new QLabel(QStringLiteral("below"), pages));
    blankRow->addWidget(spnBlankShare);
    blankRow->addWidget(new QLabel(QStringLiteral("dark pixels"), pages));
    blankRow->addStretch(1);
    pagesForm->addRow(blankRow);
    chkStraighten = new QCheckBox(QStringLiteral("Straighten pages"), pages);
    chkStraighten->setObjectName(QStringLiteral("chkStraighten"));
    pagesForm->addRow(chkStraighten);
    left->addWidget(pages);
    // The stored choices are put in before the signals are connected. Otherwise the first
    // setValue() would run pageChoicesChanged(), which copies every control, and the boxes not yet
    // filled would overwrite the stored choices.
    spnPages->setValue(m_profile.pages);
    chkManualDuplex->setChecked(m_profile.manualDuplex);
    chkLeaveOutBlank->setChecked(m_profile.leaveOutBlank);
    spnBlankShare->setValue(m_profile.blankShare);
    chkStraighten->setChecked(m_profile.straighten);
    // Set by hand, as the signal that normally does this is not connected yet.
    spnBlankShare->setEnabled(m_profile.leaveOutBlank);
    connect(spnPages, &QSpinBox::valueChanged, this, [this] { pageChoicesChanged(); });
    for (QCheckBox* c : {chkManualDuplex, chkLeaveOutBlank, chkStraighten})
        connect(c, &QCheckBox::toggled, this, [this] { pageChoicesChanged(); });
    connect(spnBlankShare, &QDoubleSpinBox::valueChanged, this, [this] { pageChoicesChanged(); });

    cmdAdvanced = new QToolButton(settings);
    cmdAdvanced->setObjectName(QStringLiteral("cmdAdvanced"));
    cmdAdvanced->setText(QStringLiteral("Advanced"));
    cmdAdvanced->setCheckable(true);
    cmdAdvanced->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cmdAdvanced->setArrowType(Qt::RightArrow);
    cmdAdvanced->setAutoRaise(true);
    connect(cmdAdvanced, &QToolButton::clicked, this, [this] { cmdAdvanced_Click(); });
    left->addWidget(cmdAdvanced);
    // The "Advanced" group opens under its button, so the usual settings stay short.
    picAdvanced = new QFrame(settings);
    picAdvanced->setObjectName(QStringLiteral("picAdvanced"));
    static_cast<QFrame*>(picAdvanced)->setFrameShape(QFrame::StyledPanel);
    m_advancedForm = new QFormLayout(picAdvanced);
    picAdvanced->setVisible(false);
    left->addWidget(picAdvanced);
    left->addStretch(1);
    scroll->setWidget(settings);
    columns->addWidget(scroll, 3);

    auto* right = new QVBoxLayout;
    picPreview = new ScanPreviewPane(this);
    picPreview->setObjectName(QStringLiteral("picPreview"));
    // The frame's width is added on both sides, so that 300 by 400 pixels remain inside it.
    picPreview->setFixedSize(300 + 2 * picPreview->frameWidth(), 400 + 2 * picPreview->frameWidth());
    picPreview->areaChosen = [this](const QRectF& part) { areaChosen(part); };
    right->addWidget(picPreview);
    cmdPreview = new QPushButton(QStringLiteral("Preview"), this);
    cmdPreview->setObjectName(QStringLiteral("cmdPreview"));
    right->addWidget(cmdPreview);
    auto* hint = new QLabel(QStringLiteral("Drag on the preview to choose the area to scan."), this);
    hint->setWordWrap(true);
    right->addWidget(hint);
    right->addStretch(1);
    columns->addLayout(right, 0);
    layout->addLayout(columns, 1);

    auto* buttons = new QHBoxLayout;
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    buttons->addWidget(lblStatus, 1);
    cmdDefaults = new QPushButton(QStringLiteral("Defaults"), this);
    cmdDefaults->setObjectName(QStringLiteral("cmdDefaults"));
    cmdOK = new QPushButton(purpose == ForScan ? QStringLiteral("Scan") : QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdDefaults, cmdOK, cmdCancel})
        buttons->addWidget(b);
    // A button that takes the focus does not become the default one, so Enter stays with cmdOK.
    for (QPushButton* b : {cmdDefaults, cmdOK, cmdCancel, cmdPreview})
        b->setAutoDefault(false);
    cmdOK->setDefault(true);
    cmdPreview->setEnabled(false);  // until the device has answered
    layout->addLayout(buttons);
    connect(cmdPreview, &QPushButton::clicked, this, [this] { cmdPreview_Click(); });
    connect(cmdDefaults, &QPushButton::clicked, this, [this] { cmdDefaults_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    resize(900, 640);
    // Comes last, since the answer is shown in the widgets made above.
    openDevice(stored);
}

// The worker is ended while the rows and the other members still exist, because the functions
// posted to it use this window.
frmScanSettings::~frmScanSettings() { finish(); }

void frmScanSettings::finish()
{
    if (m_worker)
        m_worker->finish();
}

bool frmScanSettings::deviceBusy() const { return m_worker->pending() > 0; }

QWidget* frmScanSettings::optionEditor(const QString& name) const
{
    // A common row is always made, so a hidden field is what tells that the device lacks the
    // option. isHidden() looks at the field's own state and also works while the window itself is
    // not shown.
    if (const auto it = m_common.find(name); it != m_common.end())
        return it->second->field()->isHidden() ? nullptr : it->second->editor();
    const auto it = m_advanced.find(name);
    return it != m_advanced.end() ? it->second->editor() : nullptr;
}

// Opens the device, sets the stored options and only then reads all options, so the window starts
// with the values the device really took. If opening fails, the options stay empty, showOptions()
// is not run and the preview button stays disabled.
void frmScanSettings::openDevice(const sane::ScanProfile& stored)
{
    lblStatus->setText(QStringLiteral("Reading the scanner's settings..."));
    // Shared by the job, which fills it, and the function after it, which shows it; both outlive
    // this call.
    auto answer = std::make_shared<Answer>();
    // The job gets its own copies of the name and the options and does not touch the window, which
    // belongs to another thread.
    const QString device = m_device;
    const auto options = stored.options;
    m_worker->post(
        [answer, device, options](sane::Device& d) {
            answer->error = d.open(device);
            if (!answer->error.isEmpty()) {
                answer->error = QStringLiteral("The scanner could not be opened: %1").arg(answer->error);
                return;
            }
            answer->refused = sane::applyOptions(d, options);
            answer->options = sane::readOptions(d);
        },
        [this, answer] { showAnswer(*answer); });
}

void frmScanSettings::postSettings(const std::vector<std::pair<QString, QString>>& settings)
{
    // The profile takes the values at once, before the device has answered. When the answer comes,
    // a refused value is taken out again, but only if the profile still holds that same text: if
    // 600 was refused and the user has chosen 300 meanwhile, the 300 stays.
    for (const auto& [name, value] : settings)
        m_profile.set(name, value);
    auto answer = std::make_shared<Answer>();
    m_worker->post(
        [answer, settings](sane::Device& d) {
            // The settings are tried in their order, and a refusal does not stop the ones after
            // it. Every refused name is noted, but only the first error is shown.
            for (const auto& [name, value] : settings) {
                const sane::SetResult r = sane::setOptionText(d, name, value);
                if (!r.error.isEmpty()) {
                    answer->refused << name;
                    if (answer->error.isEmpty())
                        answer->error = QStringLiteral("%1 was not set: %2").arg(name, r.error);
                }
            }
            // Read back every time: a value the device adjusted (SANE_INFO_INEXACT) or options that others
            // switched on or off (SANE_INFO_RELOAD_OPTIONS) are shown as the device has them.
            answer->options = sane::readOptions(d);
        },
        [this, answer, settings] {
            // A refused value is not kept for the next scan.
            for (const QString& name : answer->refused)
                for (const auto& [n, v] : settings)
                    if (n == name && m_profile.value(n) == v)
                        m_profile.options.erase(std::remove_if(m_profile.options.begin(), m_profile.options.end(),
                                                               [&](const auto& p) { return p.first == n; }),
                                                m_profile.options.end());
            showAnswer(*answer);
        });
}

// Takes the result of any job. The preview picture and an error are shown even when more requests
// are waiting; the option values are not.
void frmScanSettings::showAnswer(const Answer& answer)
{
    if (!answer.preview.isNull()) {
        picPreview->showPreview(answer.preview);
        m_previewing = false;
    }
    // Only the answer to the last request is shown: an earlier one would put back values the user has
    // changed since.
    if (m_worker->pending() == 0) {
        if (!answer.options.empty())
            showOptions(answer.options);
        // The button needs options that were read at least once and no preview still running.
        cmdPreview->setEnabled(!m_previewing && m_read);
    }
    // An error stays readable while other requests run. Without one, the line is cleared only when
    // nothing is waiting, so that a text about work in progress is not wiped by an earlier answer.
    if (!answer.error.isEmpty())
        lblStatus->setText(answer.error);
    else if (m_worker->pending() == 0)
        lblStatus->clear();
}

void frmScanSettings::showOptions(const std::vector<Option>& options)
{
    m_options = options;
    m_read = true;
    // The common rows exist for the life of the window and are only shown, hidden or refilled. An
    // option that went away with a change of source hides its row, and one that came back shows it
    // again.
    for (auto& [name, row] : m_common) {
        const Option* o = sane::findOption(options, name);
        const bool shown = o && o->type != sane::OptionType::Group;
        row->setVisible(shown);
        if (shown)
            row->show(*o);
    }
    // The advanced options as a list of names in the device's order, with a group as "#" and its
    // title: a group "Geometry" followed by "tl-x" gives "#Geometry", "tl-x". Options without a
    // name and those in the common rows are left out. rebuildAdvanced() has to write
    // m_advancedNames by the same rule, or the group would be built anew on every answer.
    QStringList names;
    for (const Option& o : options)
        if (o.type == sane::OptionType::Group || (!o.name.isEmpty() && !m_common.count(o.name)))
            names << (o.type == sane::OptionType::Group ? QStringLiteral("#") + o.title : o.name);
    // Rows are made again only when the list differs. Otherwise they stay, and with them the
    // editor the user may be working in.
    if (names != m_advancedNames)
        rebuildAdvanced(options);
    for (const Option& o : options)
        if (auto it = m_advanced.find(o.name); it != m_advanced.end() && o.type != sane::OptionType::Group)
            it->second->show(o);
    // Set before showPageChoices(), which fills the page sizes and places the outline from it.
    m_bed = sane::scanBedOf(options);
    showPageChoices();
}

void frmScanSettings::rebuildAdvanced(const std::vector<Option>& options)
{
    // The row objects go first, because removeRow() deletes the labels and fields they point to.
    m_advanced.clear();
    while (m_advancedForm->rowCount() > 0)
        m_advancedForm->removeRow(0);
    m_advancedNames.clear();
    QString group;
    for (const Option& o : options) {
        if (o.type == sane::OptionType::Group) {
            m_advancedNames << QStringLiteral("#") + o.title;
            group = o.title;
            auto* heading = new QLabel(o.title, picAdvanced);
            heading->setFont(boldOf(heading->font()));
            m_advancedForm->addRow(heading);
            continue;
        }
        if (o.name.isEmpty() || m_common.count(o.name))
            continue;
        m_advancedNames << o.name;
        auto row = std::make_unique<ScanOptionRow>(picAdvanced);
        // Each change is posted as a list with one setting, and the answer refills all rows, since
        // one option can alter others.
        row->changed = [this](const QString& option, const QString& text) { postSettings({{option, text}}); };
        row->show(o);
        m_advancedForm->addRow(row->label(), row->field());
        m_advanced[o.name] = std::move(row);
    }
}

// Fills the page sizes and places the outline from m_bed, then enables the feeder choices by the
// source. None of this posts a setting: the combo box is connected to activated, which only the
// user's choice sends, and showArea() does not report.
void frmScanSettings::showPageChoices()
{
    cboPageSize->clear();
    const bool area = m_bed.has_value();
    m_pageSizeLabel->setVisible(area);
    cboPageSize->setVisible(area);
    if (area) {
        // A standard size is offered only when areaForPage() finds an area for it on this bed.
        for (const sane::PageSize& p : sane::standardPageSizes())
            if (sane::areaForPage(*m_bed, p))
                cboPageSize->addItem(p.name);
        // Added last, so that count() - 1 below finds it when the current area has no name in the
        // list.
        cboPageSize->addItem(sane::customPageSizeName());
        const int i = cboPageSize->findText(sane::pageSizeNameOf(*m_bed, m_bed->area));
        cboPageSize->setCurrentIndex(i >= 0 ? i : cboPageSize->count() - 1);
        // Choosing a size can move all four edges, so each of them must be open to change.
        cboPageSize->setEnabled(m_bed->tlx.editable() && m_bed->tly.editable() && m_bed->brx.editable()
                                && m_bed->bry.editable());
        picPreview->showArea(sane::previewPartOf(*m_bed, m_bed->area));
    }
    const Option* source = sane::findOption(m_options, QStringLiteral(SANE_NAME_SCAN_SOURCE));
    // False when the device has no source option, which also keeps the line for manual duplex from
    // reading a null source.
    const bool feeder = source && sane::isFeederSource(source->value);
    spnPages->setEnabled(feeder);
    chkManualDuplex->setEnabled(feeder && !sane::isDuplexSource(source->value));
}

// Copies all page choices into the profile whichever of them changed. They are not options of the
// device, so nothing is posted.
void frmScanSettings::pageChoicesChanged()
{
    m_profile.pages = spnPages->value();
    m_profile.manualDuplex = chkManualDuplex->isChecked();
    m_profile.leaveOutBlank = chkLeaveOutBlank->isChecked();
    m_profile.blankShare = spnBlankShare->value();
    m_profile.straighten = chkStraighten->isChecked();
    spnBlankShare->setEnabled(m_profile.leaveOutBlank);
}

void frmScanSettings::cboPageSize_Click(int Index)
{
    if (!m_bed || Index < 0)
        return;
    const QString name = cboPageSize->itemText(Index);
    // The entry is found again by its text, because sizes that do not fit were left out and the
    // list's index does not match the table's. A text that matches no standard size posts nothing.
    for (const sane::PageSize& p : sane::standardPageSizes())
        if (p.name == name)
            if (const std::optional<sane::ScanArea> area = sane::areaForPage(*m_bed, p))
                postSettings(sane::areaSettings(m_options, *m_bed, *area));
}

void frmScanSettings::areaChosen(const QRectF& part)
{
    if (!m_bed)
        return;
    // The fractions become values of the device's own geometry options. The answer then places the
    // outline anew, so it shows the area the device accepted, which can differ a little from the
    // one dragged.
    postSettings(sane::areaSettings(m_options, *m_bed, sane::areaOfPreviewPart(*m_bed, part)));
}

// Reads the whole bed once with quick settings and then puts the user's values back, all in one
// job, so that no other request can come between.
void frmScanSettings::cmdPreview_Click()
{
    if (m_previewing)
        return;
    m_previewing = true;
    cmdPreview->setEnabled(false);
    lblStatus->setText(QStringLiteral("Reading the preview..."));
    auto answer = std::make_shared<Answer>();
    // The job needs the worker only for its stop flag, so it takes the pointer and not the window.
    sane::DeviceWorker* worker = m_worker.get();
    m_worker->post(
        [answer, worker](sane::Device& d) {
            const std::vector<Option> before = sane::readOptions(d);
            const std::optional<sane::ScanBed> bed = sane::scanBedOf(before);
            // Two lists built side by side: quick holds what the preview sets, back the value each
            // of those options had before. An option is put into both or neither, so whatever is
            // changed is also set back.
            std::vector<std::pair<QString, QString>> quick, back;
            const Option* preview = sane::findOption(before, QStringLiteral(SANE_NAME_PREVIEW));
            // Used only if the device has such a switch and lets it be changed; without it the
            // preview is an ordinary scan at low resolution.
            if (preview && preview->editable() && preview->type == sane::OptionType::Bool) {
                quick.emplace_back(preview->name, QStringLiteral("yes"));
                back.emplace_back(preview->name, preview->value);
            }
            const Option* res = sane::findOption(before, QStringLiteral(SANE_NAME_SCAN_RESOLUTION));
            // A resolution that is read-only, not a number or an array is left alone, and the
            // preview is read at the current one.
            if (res && res->editable() && res->isNumber() && !res->isArray()) {
                quick.emplace_back(res->name, sane::numberText(*res, sane::nearestAllowed(*res, kPreviewDpi)));
                back.emplace_back(res->name, res->value);
            }
            // Without a known bed the area stays as it is, and the preview shows just that part.
            if (bed) {
                const sane::ScanArea whole{bed->left, bed->top, bed->right, bed->bottom};
                const auto all = sane::areaSettings(before, *bed, whole);
                const auto now = sane::areaSettings(before, *bed, bed->area);
                quick.insert(quick.end(), all.begin(), all.end());
                back.insert(back.end(), now.begin(), now.end());
            }
            sane::applyOptions(d, quick);
            // The stop flag lets cancel() end a long read, as closeEvent() does when the window is
            // closed.
            const sane::PageResult page = d.readPage(worker->stopping());
            if (page.kind == sane::PageResult::Page)
                d.endScan();
            // Back to the user's settings: the preview changes nothing that the scan will use.
            sane::applyOptions(d, back);
            if (page.kind == sane::PageResult::Page)
                answer->preview = page.image;
            else
                answer->error = QStringLiteral("The preview could not be read: %1").arg(page.message);
            // Read after the values were set back, so the rows show the user's settings and not
            // those of the preview.
            answer->options = sane::readOptions(d);
        },
        [this, answer] {
            // Cleared here as well as in showAnswer(), which does so only when there is a picture:
            // after a failed preview the button has to work again.
            m_previewing = false;
            showAnswer(*answer);
            cmdPreview->setEnabled(m_worker->pending() == 0);
        });
}

void frmScanSettings::cmdDefaults_Click()
{
    // Only the device options are forgotten; the number of sheets, manual duplex, blank pages and
    // straightening keep their values.
    m_profile.options.clear();
    auto answer = std::make_shared<Answer>();
    const QString device = m_device;
    m_worker->post(
        [answer, device](sane::Device& d) {
            const QString error = sane::restoreDefaults(device, d);
            if (!error.isEmpty())
                answer->error = QStringLiteral("Not every setting could be set back: %1").arg(error);
            // Read even when some settings could not be set back, so that the rows show what the
            // device has now.
            answer->options = sane::readOptions(d);
        },
        [this, answer] { showAnswer(*answer); });
}

void frmScanSettings::cmdAdvanced_Click()
{
    // The button is checkable and has already changed its state when the click arrives, so this is
    // the new state.
    const bool open = cmdAdvanced->isChecked();
    cmdAdvanced->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    picAdvanced->setVisible(open);
}

void frmScanSettings::cmdOK_Click()
{
    // Takes the page choices once more even if none was touched. A stored value outside a box's
    // range was limited when the box was filled, and the profile gets the limited one here.
    pageChoicesChanged();
    accept();
}

void frmScanSettings::cmdCancel_Click() { reject(); }

void frmScanSettings::closeEvent(QCloseEvent* event)
{
    // A preview in progress stops at once; the device closes when the caller finishes the window.
    if (m_previewing)
        m_worker->cancel();
    QDialog::closeEvent(event);
}
