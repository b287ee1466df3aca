#pragma once
// The global error handler and the error report: every trapping procedure hands its error to
// subGlobalErrorHandler, which fills ErrorInfo and shows frmErrorReport modally through the interaction
// seam; the user may send the report to the maker's endpoint by HTTP GET. Nothing is logged to a file.
#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

struct ErrorInfoRecord {
    QString RoutineName;
    QString ApplicationVersion;
    int32_t ErrorLineNumber = 0;
    QString StringMessage;
    QString ErrorText;
};
extern ErrorInfoRecord ErrorInfo;

// The application title, one blank and the edition ("Velmora Tessivo Free"); "" until
// subInitErrorReporting has run.
extern QString AppDisplayName;
// Host (optionally ":port") of the report endpoint and the sender sent when the user gives none; read by
// subInitErrorReporting from section "ErrorReport" of the settings store (never written back).
extern QString ReportEndpointHost;
extern QString ReportPlaceholderSender;
// Upper bound of one report request in milliseconds (same section, key "ReportTimeoutMs").
extern int ReportTimeoutMs;

constexpr const char* kAppTitle = "Velmora Tessivo";
constexpr const char* kAppEdition = "Free";
constexpr const char* kAppVersion = "1.0.0";

// Installs subGlobalErrorHandler as the handler that the trapping helpers call.
void subInstallGlobalErrorHandler();
// Sets AppDisplayName and reads the report settings; installs the handler too.
void subInitErrorReporting();
// Records the error and shows the report; returns when it is closed. While one report is open, a further
// error is not shown (it goes to stderr), so reports never nest.
void subGlobalErrorHandler(const QString& description, int32_t number, int32_t line, const QString& routine);
// The operating-system text of the report, e.g. "Debian GNU/Linux 12": never holds parentheses, as the
// report puts it inside a pair.
QString fncGetWindowsVersion();
// That text made from a distribution's pretty name ("Debian GNU/Linux 12 (bookworm)").
QString operatingSystemText(const QString& prettyName);
// The report address: http://<host>/email/reportError.asp?ApplicationName=...&...&UserDescription=...,
// every value percent-encoded (RFC 3986 unreserved characters stay). Empty when the host is unusable.
QString fncBuildErrorReportAddress(const QString& email, const QString& userDescription);
// Sends the report by HTTP GET within ReportTimeoutMs. True only when the endpoint answered 2xx; then the
// thank-you text is shown, otherwise a message says the report could not be sent.
bool fncSendErrorReport(const QString& address, const QString& thankYouText);

extern const char* const kReportNotSentText;  // "The error report could not be sent!"
extern const char* const kOfflineText;        // "No active internet connection detected on your system!"

class frmErrorReport : public QDialog {
    Q_OBJECT
public:
    explicit frmErrorReport(QWidget* parent = nullptr);
    void subFillErrorDetails();

    QLabel* lblHeading;
    QLabel* lblApplication;
    QLabel* lblRoutine;
    QLabel* lblLineNumber;
    QLabel* lblSystemError;
    QLabel* lblTrappingString;
    QLineEdit* txtEmail;
    QPlainTextEdit* txtUserDescription;
    QPushButton* cmdSend;
    QPushButton* cmdCancel;

public Q_SLOTS:
    void cmdSend_Click();
    void cmdCancel_Click();
};
