#include "mainwindow/acquisition/DialogBanner.h"
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

DialogBanner makeDialogBanner(QWidget* parent, const QString& heading, const QString& line)
{
    DialogBanner b;
    b.frame = new QFrame(parent);
    b.frame->setAutoFillBackground(true);
    QPalette pal = b.frame->palette();
    // The banner is a light panel in a light palette and a dark one in a dark palette: the colours of a
    // text field, whose text stays readable on it.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Text));
    b.frame->setPalette(pal);
    b.frame->setFrameShape(QFrame::StyledPanel);
    auto* bl = new QVBoxLayout(b.frame);
    b.heading = new QLabel(heading, b.frame);
    QFont f = b.heading->font();
    f.setBold(true);
    b.heading->setFont(f);
    b.line = new QLabel(line, b.frame);
    bl->addWidget(b.heading);
    bl->addWidget(b.line);
    return b;
}
