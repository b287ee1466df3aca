#pragma once
// One device option in the settings window: a label and an editor made from the option's descriptor
// (a check box for a switch, a list for a string list or a word list, a number box for a range, a text
// box for free text or a short array, a button for a button), so any device's options can be shown.
// An inactive or read-only option is shown greyed with its value. show() updates the row from the
// device's answer without reporting a change; a change by the user reaches `changed` as the value's text.
#include "platform/sane/SaneOptions.h"
#include <QString>
#include <functional>

class QLabel;
class QWidget;
class QHBoxLayout;

class ScanOptionRow {
public:
    // label "" takes the option's own title. presets: a range is offered as a list of usual values
    // that also takes a typed value (for the resolution).
    ScanOptionRow(QWidget* parent, const QString& label = {}, bool presets = false);
    ~ScanOptionRow();
    ScanOptionRow(const ScanOptionRow&) = delete;
    ScanOptionRow& operator=(const ScanOptionRow&) = delete;

    std::function<void(const QString& name, const QString& text)> changed;

    // Shows the option; the editor is made again only when the option's kind or constraint changed.
    void show(const sane::Option& o);
    QLabel* label() const { return m_label; }
    QWidget* field() const { return m_field; }
    // The editor now shown (named "opt_" and the option's name).
    QWidget* editor() const { return m_editor; }
    const sane::Option& option() const { return m_option; }
    void setVisible(bool visible);

    // Arrays longer than this are shown as their length only.
    static constexpr int kMaxEditedArray = 16;

private:
    QString shapeOf(const sane::Option& o) const;
    void build(const sane::Option& o);
    void fill(const sane::Option& o);
    void report(const QString& text);

    QLabel* m_label = nullptr;
    QWidget* m_field = nullptr;
    QHBoxLayout* m_fieldLayout = nullptr;
    QWidget* m_editor = nullptr;
    QString m_fixedLabel;
    bool m_presets = false;
    QString m_shape;
    sane::Option m_option;
    bool m_filling = false;
};
