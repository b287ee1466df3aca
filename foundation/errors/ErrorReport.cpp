/*
 * Turns a trapped error into a modal report that the user may send by HTTP. The handler writes the
 * error into the shared ErrorInfo record, the dialog's constructor copies that record into its
 * labels, and the Send button builds the request address from the same record.
 * subInitErrorReporting has to run first, as it sets the application name, reads the stored
 * settings and hooks up the handler. Failures within the reporting path are swallowed or shown in
 * a message box, so they do not start another report.
 */
#include "foundation/errors/ErrorReport.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "core/Interaction.h"
#include "foundation/settings/Settings.h"
#include "foundation/web/WebHelpers.h"
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

ErrorInfoRecord ErrorInfo;
QString AppDisplayName;
QString ReportEndpointHost = QStringLiteral("reports.korvane-imaging.example");
QString ReportPlaceholderSender = QStringLiteral("anonymous@korvane-imaging.example");
int ReportTimeoutMs = 15000;

const char* const kReportNotSentText = "The error report could not be sent!";
const char* const kOfflineText = "No active internet connection detected on your system!";

namespace {
// The handler both tests and sets the flag through the returned reference. It guards against
// re-entry: the modal dialog runs an event loop, in which other code can still raise errors.
bool& reportOpen()
{
    static bool open = false;
    return open;
}

QString applicationVersionNumber()
{
    QString v = QCoreApplication::applicationVersion();
    if (v.isEmpty())
        v = QString::fromLatin1(kAppVersion);
    return v.split(QLatin1Char('.')).mid(0, 3).join(QLatin1Char('.'));
}

// A stored value that is blank after trimming counts as missing, and an exception from the
// settings store gives the fallback too, so reading settings cannot stop the start-up.
QString settingOr(const char* key, const QString& fallback)
{
    try {
        const QString v = fncRegGetSetting(QStringLiteral("ErrorReport"), QString::fromLatin1(key), fallback).trimmed();
        return v.isEmpty() ? fallback : v;
    } catch (...) {
        return fallback;
    }
}
}

void subInstallGlobalErrorHandler() { setGlobalErrorHandlerHook(&subGlobalErrorHandler); }

void subInitErrorReporting()
{
    AppDisplayName = QString::fromLatin1(kAppTitle) + QLatin1Char(' ') + QString::fromLatin1(kAppEdition);
    // The present values of the globals serve as the fallbacks, so a key that is not stored leaves
    // the built-in default in force.
    ReportEndpointHost = settingOr("ReportEndpointHost", ReportEndpointHost);
    ReportPlaceholderSender = settingOr("ReportPlaceholderSender", ReportPlaceholderSender);
    bool ok = false;
    const int t = settingOr("ReportTimeoutMs", QString::number(ReportTimeoutMs)).toInt(&ok);
    // Zero, negative and non-numeric values leave the timeout as it was. Larger ones are capped at
    // two minutes: "300000" gives 120000.
    if (ok && t > 0)
        ReportTimeoutMs = qMin(t, 120000);
    subInstallGlobalErrorHandler();
}

QString operatingSystemText(const QString& prettyName)
{
    // The report wraps this text in parentheses, so a code name in parentheses is left out.
    QString text = prettyName;
    // One pass removes only the innermost pairs: "A (b (c))" becomes "A (b )". The next line then
    // drops the brackets left over, and simplified() tidies the blanks, giving "A b".
    text.remove(QRegularExpression(QStringLiteral("\\([^()]*\\)")));
    text.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    text = text.simplified();
    // Kernel type and version stand in when nothing but a bracketed part, or nothing at all, was
    // given.
    return text.isEmpty() ? QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion() : text;
}

QString fncGetWindowsVersion() { return operatingSystemText(QSysInfo::prettyProductName()); }

void subGlobalErrorHandler(const QString& description, int32_t number, int32_t line, const QString& routine)
{
    // Returns before ErrorInfo is touched, so the open report still shows and sends the error it
    // was opened for.
    if (reportOpen()) {
        qWarning().noquote() << "Error while a report is open:" << number << "-" << description << "in" << routine
                             << "at step" << line;
        return;
    }
    // The record must be complete before the dialog is constructed, because the constructor copies
    // it into the labels.
    ErrorInfo.ApplicationVersion =
        applicationVersionNumber() + QStringLiteral(" (") + fncGetWindowsVersion() + QLatin1Char(')');
    ErrorInfo.RoutineName = routine;
    ErrorInfo.ErrorLineNumber = line;
    ErrorInfo.StringMessage = TrappingString;
    ErrorInfo.ErrorText = QString::number(number) + QStringLiteral(" - ") + description;
    // Set before the dialog is built, so an error handled during its construction already takes
    // the stderr branch.
    reportOpen() = true;
    try {
        frmErrorReport dlg;
        ui().execModal(dlg);
    } catch (...) {
        // the report path never reports its own failures
    }
    // Reached after an exception as well, since the handler above swallows it. If the flag stayed
    // set, no later error would be shown.
    reportOpen() = false;
}

QString fncBuildErrorReportAddress(const QString& email, const QString& userDescription)
{
    // The host setting is parsed as part of a whole URL, so that anything beyond a host and port
    // can be detected. "myhost:8080" passes, whereas "myhost/x" has the path "/x" and gives an
    // empty address, which fncSendErrorReport then reports as not valid.
    const QUrl base(QStringLiteral("http://") + ReportEndpointHost.trimmed(), QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty() || !base.path().isEmpty() || base.hasQuery()
        || !base.userInfo().isEmpty() || base.hasFragment())
        return {};
    const QString sender = email.trimmed().isEmpty() ? ReportPlaceholderSender : email.trimmed();
    // The array order is the order of the parameters in the query. The keys are plain ASCII words
    // and go in unencoded; only the values need encoding.
    const std::pair<const char*, QString> items[] = {
        {"ApplicationName", AppDisplayName},
        {"EmailFrom", sender},
        {"ApplicationVersion", ErrorInfo.ApplicationVersion},
        {"RoutineName", ErrorInfo.RoutineName},
        {"ErrorLineNumber", QString::number(ErrorInfo.ErrorLineNumber)},
        {"StringMessage", ErrorInfo.StringMessage},
        {"Error", ErrorInfo.ErrorText},
        {"UserDescription", userDescription},
    };
    QByteArray query;
    for (const auto& [key, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += key;
        query += '=';
        // Encoding turns "&" into "%26" and "=" into "%3D", so text typed by the user cannot split
        // into further parameters. The result is pure ASCII, which makes the fromLatin1 conversion
        // below lossless.
        query += QUrl::toPercentEncoding(value);
    }
    return base.toString(QUrl::FullyEncoded) + QStringLiteral("/email/reportError.asp?") + QString::fromLatin1(query);
}

// Blocks the caller in a local event loop until the request has finished or was aborted. Every way
// to fail only sets a text in failure and falls through to the one message at the end.
bool fncSendErrorReport(const QString& address, const QString& thankYouText)
{
    QString failure;
    try {
        // The address is already percent-encoded, so it is parsed in encoded form.
        const QUrl url = QUrl::fromEncoded(address.toLatin1(), QUrl::StrictMode);
        if (address.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("http")) {
            failure = QStringLiteral("The report address is not valid.");
        } else {
            QNetworkAccessManager nam;
            QNetworkRequest request(url);
            // This timeout concerns a transfer that makes no progress, so a server that keeps
            // sending slowly would not trip it. The cap timer below limits the total time, one
            // second later: 15000 gives 16000 ms. Its abort() makes the reply emit finished, which
            // ends the loop.
            request.setTransferTimeout(ReportTimeoutMs);
            QNetworkReply* reply = nam.get(request);
            QEventLoop loop;
            QTimer cap;
            cap.setSingleShot(true);
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QObject::connect(&cap, &QTimer::timeout, reply, &QNetworkReply::abort);
            cap.start(ReportTimeoutMs + 1000);
            // A reply that has already finished will not emit the signal again, and the loop would
            // then have nothing to end it. User input is held back during the wait, so no button
            // can be clicked meanwhile.
            if (!reply->isFinished())
                loop.exec(QEventLoop::ExcludeUserInputEvents);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
                reply->deleteLater();
                MsgBox(thankYouText, vbmsg::vbInformation, AppDisplayName);
                return true;
            }
            // The status is 0 when no HTTP answer arrived, and the network error text is used
            // then. A 404 gives "The server answered 404 Not Found."
            failure = status ? QStringLiteral("The server answered %1 %2.")
                                   .arg(status)
                                   .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                             : reply->errorString();
            reply->deleteLater();
        }
    } catch (...) {
        failure = QStringLiteral("Unexpected failure.");
    }
    // The connection is checked only after a failure, to choose between the two messages. Errors
    // raised here are ignored, so the function still returns false.
    ignoringErrors([&] {
        if (!fncIsOnline())
            MsgBox(QString::fromLatin1(kOfflineText), vbmsg::vbCritical, AppDisplayName);
        else
            MsgBox(QString::fromLatin1(kReportNotSentText) + QStringLiteral("\r\n") + failure, vbmsg::vbCritical,
                   AppDisplayName);
    });
    return false;
}

frmErrorReport::frmErrorReport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmErrorReport"));
    setWindowTitle(QStringLiteral(" Send Error Report"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    lblHeading = new QLabel(this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setTextFormat(Qt::PlainText);
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    top->addWidget(lblHeading);
    auto addText = [&](const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setWordWrap(true);
        top->addWidget(l);
    };
    addText("Sending this report to us will help resolve this bug/issue in upcoming release. It should take a "
            "few seconds to submit this error report online.");
    addText("We are sorry for the incovenience. We have created an error report that you can send to us. We "
            "will treat this report as confidential and anonymous. To help us diagnose the cause of this error "
            "and improve this software, please describe what you were doing when this error occurred, and send "
            "this report to us.");
    auto* grid = new QGridLayout;
    int row = 0;
    // Takes the member pointer by reference and so sets the dialog's field itself. The captured
    // row counter moves on with each call, so the order of the calls is the order on screen.
    auto addRow = [&](const char* caption, QLabel*& value, const char* name) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0, Qt::AlignTop);
        value = new QLabel(this);
        value->setObjectName(QString::fromLatin1(name));
        value->setWordWrap(true);
        value->setTextFormat(Qt::PlainText);  // error texts are shown as they are, never as markup
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, row++, 1);
    };
    addRow("Application:", lblApplication, "lblApplication");
    addRow("Routine:", lblRoutine, "lblRoutine");
    addRow("Line:", lblLineNumber, "lblLineNumber");
    addRow("System error:", lblSystemError, "lblSystemError");
    addRow("Trapping String:", lblTrappingString, "lblTrappingString");
    grid->setColumnStretch(1, 1);
    top->addLayout(grid);
    top->addWidget(
        new QLabel(QStringLiteral("Your Email address [Optional, but if you want feedback, input one]"), this));
    txtEmail = new QLineEdit(this);
    txtEmail->setObjectName(QStringLiteral("txtEmail"));
    top->addWidget(txtEmail);
    top->addWidget(new QLabel(QStringLiteral("Describe the steps leading to this error: [Optional]"), this));
    txtUserDescription = new QPlainTextEdit(this);
    txtUserDescription->setObjectName(QStringLiteral("txtUserDescription"));
    txtUserDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the buttons instead of putting a tab character into the description.
    txtUserDescription->setTabChangesFocus(true);
    top->addWidget(txtUserDescription, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdSend = new QPushButton(QStringLiteral("&Send"), this);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));
    cmdSend->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdSend);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    connect(cmdSend, &QPushButton::clicked, this, &frmErrorReport::cmdSend_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmErrorReport::cmdCancel_Click);
    resize(520, 560);
    // Has to come after all labels are created, since it writes to them without checking.
    subFillErrorDetails();
}

void frmErrorReport::subFillErrorDetails()
{
    // Only the last suffix of the executable's name is dropped: "app.x.bin" is shown as "app.x".
    lblHeading->setText(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                        + QStringLiteral(" has encountered a problem"));
    lblApplication->setText(AppDisplayName + QLatin1Char(' ') + ErrorInfo.ApplicationVersion);
    lblRoutine->setText(ErrorInfo.RoutineName);
    lblLineNumber->setText(QString::number(ErrorInfo.ErrorLineNumber));
    lblSystemError->setText(ErrorInfo.ErrorText);
    lblTrappingString->setText(ErrorInfo.StringMessage);
}

void frmErrorReport::cmdSend_Click()
{
    ignoringErrors([&] {
        // The address is built first from the input boxes, then the dialog is hidden, so it is out
        // of the way while the request blocks.
        const QString address = fncBuildErrorReportAddress(txtEmail->text(), txtUserDescription->toPlainText());
        hide();
        const QString thanks = QStringLiteral("Report send. Thank you very much for your time.\r\n\r\n"
                                              "If you had provided us with a valid email address,\r\n"
                                              "one of our support staff will attend to this error report,\r\n"
                                              "and you might get a responce from us");
        fncSendErrorReport(address, thanks);
    });
    // Closes the dialog as accepted whether or not the report got through; the user has seen the
    // outcome in a message box by then.
    accept();
}

void frmErrorReport::cmdCancel_Click() { reject(); }
