// The control's save dialog as a user sees it, on a real X server: the types and the JPEG quality box
// inside the dialog. Leaves the screenshot "save_as_dialog.png".
#include "platform/imagebox/view/ImgView.h"
#include "tests/support/TestEnv.h"
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

// Opens the save dialog of a control that holds a small image and inspects it from a timer
// callback while the dialog blocks the test. The callback copies the type list and the spin box
// state into locals, saves the screenshot and rejects the dialog. The checks run after the modal
// call has returned.
class TstImgSaveAsDialogX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theDialogShowsTypesAndQuality()
    {
        ImgView box;
        QImage img(32, 32, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        box.ImgBitmapHandle(img);
        QStringList types;
        bool qualityInside = false;
        // Armed before the dialog opens, because ImgSaveAsDialog returns only once the dialog is
        // closed; its event loop fires this callback.
        QTimer::singleShot(500, this, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            if (auto* combo = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                for (int i = 0; i < combo->count(); ++i)
                    types << combo->itemText(i);
            if (auto* q = dlg->findChild<QSpinBox*>(QStringLiteral("ImgJpegQuality")))
                qualityInside =
                    q->isVisible()
                    && QRect(QPoint(0, 0), dlg->size()).contains(QRect(q->mapTo(dlg, QPoint(0, 0)), q->size()));
            dlg->grab().save(QStringLiteral("save_as_dialog.png"));
            dlg->reject();
        });
        QVERIFY(!box.ImgSaveAsDialog());
        // value(0) yields an empty string if no types were collected, so the test fails here
        // instead of indexing an empty list.
        QCOMPARE(types.value(0), QStringLiteral("JPEG image (*.jpg *.jpeg *.jpe)"));
        QCOMPARE(types.size(), 7);
        QVERIFY(qualityInside);
    }
};

VT_QTEST_MAIN(TstImgSaveAsDialogX11)
#include "ImgSaveAsDialog_x11_test.moc"
