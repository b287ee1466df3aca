#pragma once
// The file dialogs of the metadata side files (".xiff", ".ffo"): one question through the common dialog,
// "" when the user cancelled.
#include <QString>

QString fncAskOpenSideFile(const QString& title, const QString& filter);
// A name typed without the extension (compared in any case) gets it appended.
QString fncAskSaveSideFile(const QString& title, const QString& filter, const QString& extension);
