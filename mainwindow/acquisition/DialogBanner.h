#pragma once
// The white strip that heads the acquisition windows: a bold heading over one line of text.
#include <QString>

class QFrame;
class QLabel;
class QWidget;

struct DialogBanner {
    QFrame* frame = nullptr;
    QLabel* heading = nullptr;
    QLabel* line = nullptr;
};

DialogBanner makeDialogBanner(QWidget* parent, const QString& heading, const QString& line);
