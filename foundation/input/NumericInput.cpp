/*
 * Keeps a text box to a bounded whole number at three stages: keys are filtered before they reach
 * the box, pasted text is trimmed after the edit, and the range is enforced when focus leaves.
 * NumericBoxFilter connects the box's events and signals to the free functions, which report a
 * rejected key by setting it to 0.
 */
#include "foundation/input/NumericInput.h"
#include "core/Conversions.h"
#include "core/ErrorTrap.h"
#include <QKeyEvent>
#include <QLineEdit>

void subKeyPressNumeric(int16_t& KeyAscii, int16_t allowed)
{
    if (KeyAscii == allowed || (KeyAscii >= 48 && KeyAscii <= 57) || KeyAscii == 8)
        return;
    KeyAscii = 0;
}

void subGotFocusSelectEnd(QLineEdit* box)
{
    ignoringErrors([&] {
        box->setCursorPosition(int(box->text().size()));
        box->deselect();
    });
}

void subChangeDefault(QLineEdit* box, const QString& defaultText)
{
    ignoringErrors([&] {
        // Setting the text below emits textChanged again; this test ends that second call. The
        // default is left selected so that the next key replaces it.
        if (!box->text().isEmpty())
            return;
        box->setText(defaultText);
        box->setSelection(0, int(defaultText.size()));
    });
}

void subLostFocusRange(QLineEdit* box, int16_t minimum, int16_t maximum)
{
    ignoringErrors([&] {
        int16_t v = 0;
        // Caught here so that unreadable text becomes the maximum; the outer guard would leave it
        // unchanged. With limits 1 and 100, "250" becomes 100 and "0" becomes 1.
        try {
            v = conv::toInteger(box->text());
        } catch (...) {
            box->setText(QString::number(maximum));
            return;
        }
        if (v > maximum)
            box->setText(QString::number(maximum));
        else if (v < minimum)
            box->setText(QString::number(minimum));
    });
}

NumericBoxFilter::NumericBoxFilter(QLineEdit* box, int16_t minimum, int16_t maximum, const QString& defaultText,
                                   int16_t allowed)
    : QObject(box), m_box(box), m_min(minimum), m_max(maximum), m_allowed(allowed), m_default(defaultText)
{
    box->installEventFilter(this);
    connect(box, &QLineEdit::textChanged, this, [this] { subChangeDefault(m_box, m_default); });
    // textEdited reports only the user's edits, so the setText in dropRejectedCharacters does not
    // trigger it again.
    connect(box, &QLineEdit::textEdited, this, [this](const QString& text) { dropRejectedCharacters(text); });
}

void NumericBoxFilter::dropRejectedCharacters(const QString& text)
{
    // Typed keys never get here rejected, so this only trims pasted or dropped text.
    QString kept;
    int caret = m_box->cursorPosition();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Units from 0x8000 up would turn negative, and 0xFFFF would equal an allowed value of -1;
        // the clamp has them rejected.
        int16_t k = int16_t(text.at(i).unicode() < 0x8000 ? text.at(i).unicode() : 0x7FFF);
        subKeyPressNumeric(k, m_allowed);
        if (k != 0 && k != 8)
            kept += text.at(i);
        else if (i < m_box->cursorPosition())
            --caret;
    }
    if (kept == text)
        return;
    m_box->setText(kept);
    // When nothing was kept, the default has been put back and selected, and moving the caret
    // would undo the selection.
    if (!kept.isEmpty())
        m_box->setCursorPosition(caret);
}

NumericBoxFilter* NumericBoxFilter::install(QLineEdit* box, int16_t minimum, int16_t maximum,
                                            const QString& defaultText, int16_t allowed)
{
    return new NumericBoxFilter(box, minimum, maximum, defaultText, allowed);
}

bool NumericBoxFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        // The editing shortcuts keep their meaning; what a paste brings is filtered in textEdited.
        for (auto shortcut : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut})
            if (ke->matches(shortcut))
                return false;
        int code = 0;
        if (ke->key() == Qt::Key_Backspace)
            code = 8;
        else if ((ke->modifiers() & Qt::ControlModifier) && ke->key() >= Qt::Key_A && ke->key() <= Qt::Key_Z)
            code = ke->key() - Qt::Key_A + 1;
        else if (!ke->text().isEmpty())
            code = ke->text().at(0).unicode();
        if (code == 0 || code == 13 || code == 27 || code == 9)
            return false;  // keys without a character (arrows, Delete), Enter, Escape, Tab: as ever
        int16_t k = int16_t(code);
        subKeyPressNumeric(k, m_allowed);
        // True swallows the key, so the box never sees it.
        return k == 0;
    }
    case QEvent::FocusIn:
        // The box handles its focus first (it may select all), then the caret goes to the end.
        static_cast<QObject*>(m_box)->event(event);
        subGotFocusSelectEnd(m_box);
        return true;
    case QEvent::FocusOut: subLostFocusRange(m_box, m_min, m_max); return false;
    default: return false;
    }
}
