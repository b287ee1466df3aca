#pragma once
// The single-page command as the main window runs it: the options dialog frmSaveSinglePage, then the
// status window and the writer with the choices the dialog returned and the pipeline settings.
#include "output/basket/BasketEntry.h"
#include "output/pagerun/TaskReplay.h"
#include <QImage>
#include <QStringList>
#include <vector>

class ImageCore;
class QWidget;

// The options dialog (modal, through the interaction seam), then the writer under a status window owned
// by owner. The choices stay remembered in SaveSingleSettings, as the dialog stores them. Nothing happens
// for an empty basket.
void subSaveAsSinglePage(QWidget* owner, const std::vector<BasketEntry>& rows, const TaskReplay& tasks,
                         ImageCore& workBox, QImage* picTiff, QStringList* written = nullptr);
