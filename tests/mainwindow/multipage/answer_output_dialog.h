#pragma once
// Answers the next output dialog as a user does: shown on screen, a folder, a type and a name, an append
// mode where asked (-1 leaves it), a screenshot of the open dialog where a path is given, then Save. A
// step, where given, acts on the dialog once the type is chosen and before the name is typed; when it
// returns false the dialog is cancelled.
#include "mainwindow/multipage/modDialogBox.h"
#include "tests/support/ScriptedInteraction.h"
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <functional>

namespace mpfx {
inline void answerOutputDialog(ScriptedInteraction& ui, const QString& folder, const QString& name, int type,
                               const QString& shot = QString(), int appendMode = -1,
                               std::function<bool(QDialog&)> step = {})
{
    ui.modalHandlers.push_back([=](QDialog& d) {
        auto& dlg = static_cast<dialogbox::OutputFileDialog&>(d);
        d.show();
        if (!QTest::qWaitForWindowExposed(&d))
            return int(QDialog::Rejected);
        dlg.setDirectory(folder);
        dlg.chooseType(type);
        if (appendMode >= 0)
            if (auto* mode = d.findChild<QComboBox*>(QStringLiteral("cboAppendMode")))
                mode->setCurrentIndex(appendMode);
        if (step && !step(d))
            return int(QDialog::Rejected);
        dlg.nameBox()->setText(name);
        if (!shot.isEmpty()) {
            QTest::qWait(50);
            if (QScreen* s = d.screen())
                s->grabWindow(0).save(shot);
        }
        dlg.accept();
        return d.result();
    });
}
}  // namespace mpfx
