#pragma once
// The keyed status bar: panels addressed by key ("queue", "folder", "status", ...) or by 1-based index,
// each with a text, an optional picture and a tool tip. A missing key raises VbError 35601 and a taken key
// 35602, as the keyed collections do.
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QHBoxLayout;

namespace sbr {
// How a panel takes its width: fixed (its Width), filling the free room, or fitting its contents.
enum AutoSize : int { sbrNoAutoSize = 0, sbrSpring = 1, sbrContents = 2 };
}

class StatusPanel : public QWidget {
    Q_OBJECT
public:
    const QString& Key() const { return m_key; }
    int Index() const { return m_index; }
    // The whole text, also while a spring panel too narrow for it shows it shortened in the middle.
    QString Text() const;
    void setText(const QString& text);
    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);  // a null pixmap removes it
    QString ToolTipText() const { return toolTip(); }
    void setToolTipText(const QString& text) { setToolTip(text); }
    int Width() const { return m_width; }  // pixels; the minimum width of spring and content panels
    void setWidth(int px);
    sbr::AutoSize AutoSize() const { return m_autoSize; }
    void setAutoSize(sbr::AutoSize a);
    void setAlignment(Qt::Alignment a);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class StatusBar;
    StatusPanel(const QString& key, QWidget* parent);
    void applyWidth();
    void showText();

    QString m_key;
    int m_index = 0;
    int m_width = 96;
    sbr::AutoSize m_autoSize = sbr::sbrNoAutoSize;
    QPixmap m_picture;
    QString m_fullText;  // Text(); a spring panel may show it shortened in the middle
    QLabel* m_pic;
    QLabel* m_text;
};

class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // Inserts a panel at the 1-based position (0 appends). Raises 35602 on a taken key.
    StatusPanel* Add(int index = 0, const QString& key = {}, const QString& text = {},
                     sbr::AutoSize autoSize = sbr::sbrNoAutoSize, int width = 96);
    int Count() const { return int(m_panels.size()); }
    StatusPanel* Panel(int index) const;           // 1-based; raises 35600 outside 1..Count
    StatusPanel* Panel(const QString& key) const;  // raises 35601 when there is none
    StatusPanel* find(const QString& key) const;   // nullptr when there is none
    void Remove(int index);
    void Clear();

Q_SIGNALS:
    void PanelClick(StatusPanel* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    std::vector<StatusPanel*> m_panels;
    QHash<QString, StatusPanel*> m_byKey;
    QHBoxLayout* m_layout;
};
