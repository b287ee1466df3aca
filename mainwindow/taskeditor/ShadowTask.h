#pragma once
// Shadow (task 15): one of eight shadow presets, kept in intPresetIndex as 8 to 15.
#include "mainwindow/taskeditor/TaskUnit.h"

class ShadowTask : public TaskUnit {
public:
    using TaskUnit::TaskUnit;
    void buildPanel() override;
    void connectHandlers() override;
    bool resetOptions(const EditSettingsRecord& s) override;
    void storeOptions(EditSettingsRecord& s) const override;

    void OptShadow_Click(int Index);
};
