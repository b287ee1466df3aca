#pragma once
// "Keywords": edits the shown image's IPTC keyword list. OK hands the whole list to the function given
// at construction (the main window's subUpdateIPTC_Keywords); Cancel changes nothing.
#include <QDialog>
#include <functional>

class ImageCore;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmIPTCKeywords : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<void(const QListWidget&)>;
    explicit frmIPTCKeywords(Apply apply, QWidget* parent = nullptr);

    // Fills the list from the box (unchanged when it holds no image).
    void subSetUp(ImageCore& ImageBox1);

    QListWidget* lstKeywords = nullptr;
    QLineEdit* txtKeywordAdd = nullptr;
    QPushButton* cmdAddKeyword = nullptr;
    QPushButton* cmdDelKeyword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdAddKeyword_Click();
    void cmdDelKeyword_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    Apply m_apply;
};
