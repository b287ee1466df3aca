// On a real X server: the panel opens as its own window just below the control, and both are grabbed to
// PNG files in the test's working folder for a look.
#include "tests/support/TestEnv.h"
#include "controls/datepicker/ucDateTimePicker.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

class TestDatePickerX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void panelOpensBelowTheControl();
};

void TestDatePickerX11::panelOpensBelowTheControl()
{
    QWidget host;
    host.setWindowTitle("Date");
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(new QLabel("Date taken:", &host));
    auto* picker = new ucDateTimePicker(&host);
    picker->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    picker->calendar().setClock([] { return QDate(2005, 1, 19); });
    picker->setUseHandCursor(true);
    layout->addWidget(picker);
    layout->addStretch();
    host.resize(260, 260);
    host.move(40, 40);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    picker->setDateSelected(QDateTime(QDate(2005, 1, 15), QTime(0, 0)));

    picker->openCalendar();
    QVERIFY(QTest::qWaitForWindowExposed(picker->picCanvas));
    const QPoint expected = picker->mapToGlobal(QPoint(0, picker->height() - 1));
    QTRY_COMPARE(picker->picCanvas->frameGeometry().topLeft(), expected);
    QVERIFY(picker->picCanvas->isWindow());

    const QString dir = QDir::currentPath();
    QVERIFY(picker->grab().save(dir + "/datepicker_control.png"));
    QVERIFY(picker->picCanvas->grab().save(dir + "/datepicker_panel.png"));
    // What the user sees: the screen around both windows.
    const QRect both = host.frameGeometry().united(picker->picCanvas->frameGeometry()).adjusted(-4, -4, 4, 4);
    QScreen* screen = host.screen();
    const QPixmap shot = screen->grabWindow(0, both.x(), both.y(), both.width(), both.height());
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(dir + "/datepicker_open.png"));
    qInfo("grabs in %s", qPrintable(dir));
    picker->closeCalendar();
    QVERIFY(!picker->picCanvas->isVisible());
}

VT_QTEST_MAIN(TestDatePickerX11)
#include "datepicker_x11_test.moc"
