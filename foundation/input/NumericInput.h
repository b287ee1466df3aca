#pragma once
// Handlers that make a text box accept a bounded whole number. Each ignores its own errors.
#include <QObject>
#include <QString>
#include <cstdint>

class QLineEdit;

// Key-press filter: digits, backspace (8) and the one further key `allowed` pass (-1: none, 45: minus);
// any other key becomes 0 and is dropped.
void subKeyPressNumeric(int16_t& KeyAscii, int16_t allowed);
// Caret after the last character, nothing selected.
void subGotFocusSelectEnd(QLineEdit* box);
// When the text has become empty: the default back, all of it selected.
void subChangeDefault(QLineEdit* box, const QString& defaultText);
// On leaving: above the maximum (or not a 16-bit number at all, such as a lone "-") becomes the maximum,
// otherwise below the minimum becomes the minimum.
void subLostFocusRange(QLineEdit* box, int16_t minimum, int16_t maximum);

// Wires the four handlers to one box as an event filter (key press, change, focus in, focus out). The
// editing shortcuts (select all, copy, cut, paste) work; pasted text keeps only what typing would.
// Owned by the box.
class NumericBoxFilter : public QObject {
public:
    NumericBoxFilter(QLineEdit* box, int16_t minimum, int16_t maximum, const QString& defaultText,
                     int16_t allowed = -1);
    static NumericBoxFilter* install(QLineEdit* box, int16_t minimum, int16_t maximum, const QString& defaultText,
                                     int16_t allowed = -1);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dropRejectedCharacters(const QString& text);

    QLineEdit* m_box;
    int16_t m_min, m_max, m_allowed;
    QString m_default;
};
