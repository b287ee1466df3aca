#pragma once
// Small widgets that the main window is composed of: picture boxes (panes and hidden holders with a
// Tag), clickable caption labels, the tab strip with its page frame, a button row that wraps, the folder
// tree and the task pane.
#include <QElapsedTimer>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

class QTabBar;
class QTreeView;
class QFileSystemModel;
class QVBoxLayout;
class QToolButton;

// A pane or hidden holder: a plain widget with the caller's free text.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(const QString& name, QWidget* parent = nullptr);
    QString Tag;
};

// A caption label that reports a click (left button released over it).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(const QString& name, const QString& caption, QWidget* parent = nullptr);
Q_SIGNALS:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A picture holder: a hidden label whose pixmap a button or status panel shows.
QLabel* makePictureHolder(const QString& name, const QPixmap& picture, QWidget* parent);

// The tab strip: a row of tabs above a framed page area. Controls placed over the page are its host's
// siblings; TabRowHeight is the height of the row of tabs.
class TabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TabStrip(const QString& name, QWidget* parent = nullptr);
    void addTab(const QString& caption);
    int tabCount() const;
    // 1-based, as the program's handlers count tabs.
    int SelectedItem() const;
    void setSelectedItem(int index);
    int TabRowHeight() const;
    QTabBar* tabBar() const { return m_bar; }
Q_SIGNALS:
    void Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTabBar* m_bar;
};

// A row of buttons that wraps onto further rows when the width is too small; its height follows.
class FlowBar : public QWidget {
    Q_OBJECT
public:
    explicit FlowBar(const QString& name, QWidget* parent = nullptr, bool vertical = false);
    void addWidget(QWidget* w);
    // The height the bar needs at the given width (vertical bars: the width at any height is fixed).
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    // The width of one row holding every button.
    int naturalWidth() const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int arrange(int width, bool apply) const;
    QList<QWidget*> m_items;
    bool m_vertical;
};

// The folder tree: folders only; reports the folder the user selected.
class FolderTree : public QWidget {
    Q_OBJECT
public:
    explicit FolderTree(const QString& name, QWidget* parent = nullptr);
    // Selected folder ("" when none); setting it selects and shows the folder, as a user's choice would,
    // and keeps it scrolled into view while the folders above it are still being read.
    QString SelectedFolder() const { return m_selected; }
    void setSelectedFolder(const QString& path);
    QTreeView* view() const { return m_view; }
Q_SIGNALS:
    void FolderSelected(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void keepTargetInView();
    static constexpr int kKeepInViewMs = 10000;

    QTreeView* m_view;
    QFileSystemModel* m_model;
    QString m_selected;
    QString m_scrollTarget;  // the folder set by the program, scrolled to again as rows arrive
    QElapsedTimer m_scrollUntil;
    QTimer m_rescroll;
};

// The task pane: groups stacked in a scroll area; a group shows items (icon and caption) or hosts a
// body widget. The special group is drawn with its picture beside its title.
class ExplorerBar : public QWidget {
    Q_OBJECT
public:
    explicit ExplorerBar(const QString& name, QWidget* parent = nullptr);
    void Clear();
    // The special group: its title drawn beside its picture; items added next go into it.
    void setSpecialGroup(const QString& key, const QString& title, const QPixmap& picture);
    // Items are added to the group added last.
    void AddGroup(const QString& key, const QString& caption);
    void AddItem(const QString& key, const QString& caption, const QPixmap& icon);
    void setGroupBody(const QString& key, QWidget* body);
    // The caption of a group; a group's caption bar folds and unfolds its content when clicked.
    void SetGroupCaption(const QString& key, const QString& caption);
    QString groupCaption(const QString& key) const;
    QStringList groupKeys() const;
    QStringList itemKeys() const;
Q_SIGNALS:
    void ItemClick(const QString& key);

private:
    QWidget* m_content;
    QVBoxLayout* m_layout;
    QWidget* m_currentItems = nullptr;
    QStringList m_groups, m_items;
    QList<QWidget*> m_groupWidgets;
};
