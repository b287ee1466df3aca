/*
 * Runs the error report from a raised error to the message box, with a scripted user and a local
 * HTTP server in place of the real ones. A test points ReportEndpointHost at the server and queues
 * a handler that fills in or cancels the dialog, then calls subGlobalErrorHandler, which opens the
 * dialog. The handler has to be queued before that call. Afterwards the server's request lines
 * show what was sent, and the seam's messages show what the user was told. The server lives on the
 * test's own thread, so it can answer only while the sending code lets events run.
 */
#include "foundation/errors/ErrorReport.h"
#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "tests/support/ScriptedInteraction.h"
#include "core/VbError.h"
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {
// A small HTTP server on 127.0.0.1: records each request line and answers with a fixed status.
class ReportServer : public QObject {
public:
    explicit ReportServer(int status) : m_status(status)
    {
        // Port 0 lets the system choose a free port, which host() reads back, so test runs side by
        // side do not collide.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                auto* buf = new QByteArray;
                // A request may arrive in pieces. They are gathered until the blank line that ends
                // the headers; a GET has no body to wait for.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buf] {
                    *buf += s->readAll();
                    if (!buf->contains("\r\n\r\n"))
                        return;
                    // The request line is enough, since the report travels in the query of the
                    // address.
                    requestLines << QString::fromLatin1(buf->left(buf->indexOf("\r\n")));
                    const QByteArray body = "ok";
                    s->write("HTTP/1.1 " + QByteArray::number(m_status) + " X\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                    delete buf;
                });
                // Deleted later, because the socket is still inside its own signal at this moment.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    QStringList requestLines;

private:
    QTcpServer m_server;
    int m_status;
};

class ErrorReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reporting state is global and outlives a test, so it is set up again before each
        // one.
        subInitErrorReporting();
        TrappingString = QStringLiteral("Saving the basket");
    }
    ScriptedInteraction seam;
};

// Fills the dialog as a user would and presses Send.
std::function<int(QDialog&)> sendWith(const QString& email, const QString& description, frmErrorReport** seen = nullptr)
{
    // Captures by value: the handler runs after sendWith has returned, when references to its
    // arguments could be gone. The reference cast throws if some other dialog was opened, which
    // fails the test instead of reading a wrong object.
    return [=](QDialog& d) {
        auto& f = dynamic_cast<frmErrorReport&>(d);
        if (seen)
            *seen = &f;
        f.txtEmail->setText(email);
        f.txtUserDescription->setPlainText(description);
        f.cmdSend->click();
        return f.result();
    };
}
}

TEST_F(ErrorReport, SendsTheEightKeysInOrderWithEncodedValues)
{
    ReportServer server(200);
    ReportEndpointHost = server.host();
    QStringList labels;
    seam.modalHandlers.push_back([&](QDialog& d) {
        // The labels are copied here because the dialog is at hand only while its handler runs.
        auto& f = dynamic_cast<frmErrorReport&>(d);
        for (QLabel* l : {f.lblApplication, f.lblRoutine, f.lblLineNumber, f.lblSystemError, f.lblTrappingString})
            labels << l->text();
        // The blank address tests the placeholder sender. The description holds characters that
        // would break the query if sent raw: a separator, an equals sign, a space, a line break
        // and a letter outside ASCII.
        return sendWith(QStringLiteral("   "), QStringLiteral("a&b=c d\nline 2 ü"))(d);
    });
    subGlobalErrorHandler(QStringLiteral("Overflow"), 6, 37920, QStringLiteral("modSaveBatch.fncSave"));

    ASSERT_EQ(seam.modalTitles, QStringList{QStringLiteral(" Send Error Report")});
    EXPECT_EQ(labels.value(1), QStringLiteral("modSaveBatch.fncSave"));
    EXPECT_EQ(labels.value(2), QStringLiteral("37920"));
    EXPECT_EQ(labels.value(3), QStringLiteral("6 - Overflow"));
    EXPECT_EQ(labels.value(4), QStringLiteral("Saving the basket"));
    EXPECT_TRUE(labels.value(0).startsWith(AppDisplayName + QStringLiteral(" 1.0.0 (")));

    ASSERT_EQ(server.requestLines.size(), 1);
    const QString line = server.requestLines[0];
    ASSERT_TRUE(line.startsWith(QStringLiteral("GET /email/reportError.asp?"))) << qPrintable(line);
    // The request line is method, target and protocol with spaces between. This split works
    // because spaces inside values are sent as %20.
    const QString target = line.section(QLatin1Char(' '), 1, 1);
    const QString query = target.section(QLatin1Char('?'), 1);
    // Split before decoding: the & typed by the user is still %26 here and cannot be taken for a
    // ninth pair.
    QStringList keys;
    for (const QString& pair : query.split(QLatin1Char('&')))
        keys << pair.section(QLatin1Char('='), 0, 0);
    EXPECT_EQ(keys.join(QLatin1Char(',')), QStringLiteral("ApplicationName,EmailFrom,ApplicationVersion,RoutineName,"
                                                          "ErrorLineNumber,StringMessage,Error,UserDescription"));
    // Compared in encoded form, since decoding would hide a wrong encoding. The line break becomes
    // %0A, and ü becomes its two UTF-8 bytes, %C3%BC.
    EXPECT_TRUE(query.endsWith(QStringLiteral("&UserDescription=a%26b%3Dc%20d%0Aline%202%20%C3%BC")))
        << qPrintable(query);
    const QUrlQuery q(query);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("EmailFrom"), QUrl::FullyDecoded), ReportPlaceholderSender);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("ErrorLineNumber")), QStringLiteral("37920"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("Error"), QUrl::FullyDecoded), QStringLiteral("6 - Overflow"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("ApplicationName"), QUrl::FullyDecoded), AppDisplayName);

    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_TRUE(seam.messages[0].prompt.startsWith(QStringLiteral("Report send. Thank you")));
    EXPECT_EQ(seam.messages[0].title, AppDisplayName);
    // The mask 0x70 keeps the icon bits of the style, so the buttons do not matter to the
    // comparison.
    EXPECT_EQ(seam.messages[0].style & 0x70, int(vbmsg::vbInformation));
}

TEST_F(ErrorReport, GivenAddressIsSentAndNon2xxIsAFailure)
{
    // The body is still "ok", so only the status can tell the sender that the report failed.
    ReportServer server(500);
    ReportEndpointHost = server.host();
    seam.modalHandlers.push_back(sendWith(QStringLiteral(" me@example.org "), QString()));
    subGlobalErrorHandler(QStringLiteral("x"), 5, 1, QStringLiteral("r"));
    ASSERT_EQ(server.requestLines.size(), 1);
    // The & on both sides proves that the blanks around the typed address were cut off.
    EXPECT_TRUE(server.requestLines[0].contains(QStringLiteral("&EmailFrom=me%40example.org&")));
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_TRUE(seam.messages[0].prompt.startsWith(QString::fromLatin1(kReportNotSentText)));
    EXPECT_EQ(seam.messages[0].style & 0x70, int(vbmsg::vbCritical));
}

TEST_F(ErrorReport, ClosedPortShowsTheFailureText)
{
    quint16 port = 0;
    {
        // The probe takes a free port and gives it up at the end of the block, which leaves a
        // number where nothing is listening.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    ReportEndpointHost = QStringLiteral("127.0.0.1:%1").arg(port);
    seam.modalHandlers.push_back(sendWith(QString(), QString()));
    subGlobalErrorHandler(QStringLiteral("x"), 5, 1, QStringLiteral("r"));
    ASSERT_EQ(seam.messages.size(), 1u);
    const QString p = seam.messages[0].prompt;
    EXPECT_TRUE(p.startsWith(QString::fromLatin1(kReportNotSentText)) || p == QString::fromLatin1(kOfflineText))
        << qPrintable(p);
    EXPECT_EQ(seam.messages[0].style & 0x70, int(vbmsg::vbCritical));
    EXPECT_FALSE(fncSendErrorReport(QString(), QStringLiteral("thanks")));  // no address, no success
}

TEST_F(ErrorReport, CancelSendsNothingAndAReportNeverNests)
{
    ReportServer server(200);
    ReportEndpointHost = server.host();
    int nested = 0;
    seam.modalHandlers.push_back([&](QDialog& d) {
        // An error raised while the report is open is not shown on top of it.
        subGlobalErrorHandler(QStringLiteral("inner"), 13, 2, QStringLiteral("inner"));
        // Counts the dialogs opened so far: 1 is the outer report alone, 2 would mean that the
        // inner error had opened its own.
        nested = int(seam.modalTitles.size());
        dynamic_cast<frmErrorReport&>(d).cmdCancel->click();
        return d.result();
    });
    // Through the trapping helper: the step arrives as the line.
    runTrappedSub(QStringLiteral("modX.subY"), [](ErrorTrap& t) {
        t.step(12);
        vbRaise(vb::errFileNotFound);
    });
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(server.requestLines.isEmpty());
    EXPECT_TRUE(seam.messages.empty());
    // The inner error must not overwrite the record either: routine, line and text are still those
    // of the outer one.
    EXPECT_EQ(ErrorInfo.RoutineName, QStringLiteral("modX.subY"));
    EXPECT_EQ(ErrorInfo.ErrorLineNumber, 12);
    EXPECT_EQ(ErrorInfo.ErrorText, QStringLiteral("53 - File not found"));
}

TEST_F(ErrorReport, AnUnusableHostBuildsNoAddress)
{
    // The characters / ? @ and # end or shift the host part of a URL, so a value holding one could
    // send the report to a different host or path.
    for (const char* host : {"", "evil.example/path?x", "user@host", "host#frag"}) {
        ReportEndpointHost = QString::fromLatin1(host);
        EXPECT_TRUE(fncBuildErrorReportAddress(QString(), QString()).isEmpty()) << host;
    }
    ReportEndpointHost = QStringLiteral("reports.example.org");
    EXPECT_TRUE(fncBuildErrorReportAddress(QString(), QString())
                    .startsWith(QStringLiteral("http://reports.example.org/email/reportError.asp?ApplicationName=")));
}

TEST(ErrorReportVersion, TheSystemTextHoldsNoParentheses)
{
    // A closed group goes together with the blank before it, as in "Debian GNU/Linux 12
    // (bookworm)". An unclosed parenthesis loses only the sign itself, so "Odd (unbalanced" keeps
    // its word.
    const struct {
        const char* pretty;
        const char* text;
    } cases[] = {
        {"Debian GNU/Linux 12 (bookworm)", "Debian GNU/Linux 12"},
        {"Ubuntu 22.04.3 LTS", "Ubuntu 22.04.3 LTS"},
        {"Fedora Linux 39 (Workstation Edition) (x)", "Fedora Linux 39"},
        {"Odd (unbalanced", "Odd unbalanced"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(operatingSystemText(QString::fromLatin1(c.pretty)), QString::fromLatin1(c.text)) << c.pretty;
    // Removing the group would leave nothing here, yet the report still needs some system text.
    EXPECT_FALSE(operatingSystemText(QStringLiteral("(only)")).isEmpty());

    // The version text as the report shows it: exactly one pair, closing at the end.
    ScriptedInteraction seam;
    // Presses no button: the report is opened only so that ErrorInfo gets filled.
    seam.modalHandlers.push_back([](QDialog& d) { return dynamic_cast<frmErrorReport&>(d).result(); });
    subGlobalErrorHandler(QStringLiteral("Overflow"), 6, 1, QStringLiteral("modX.subY"));
    // The version text puts the system name in parentheses of its own, so one left inside that
    // name would raise the count to 2.
    EXPECT_EQ(ErrorInfo.ApplicationVersion.count(QLatin1Char('(')), 1) << qPrintable(ErrorInfo.ApplicationVersion);
    EXPECT_EQ(ErrorInfo.ApplicationVersion.count(QLatin1Char(')')), 1);
    EXPECT_TRUE(ErrorInfo.ApplicationVersion.endsWith(QLatin1Char(')')));
}
