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
    pal.setColor(QPalette::Window, Qt::white);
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
