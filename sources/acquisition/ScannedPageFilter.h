#pragma once
// What the program does to every scanned page before it is delivered, as the user chose for the device:
// blank pages left out, skewed pages straightened. process() runs on the scanning worker, page after
// page; the counts are read on the window's thread once the scan has ended, for the end message.
#include "platform/sane/ScanProfile.h"
#include "sources/acquisition/BlankPage.h"
#include <QImage>
#include <QString>
#include <atomic>

class ScannedPageFilter {
public:
    // Takes the choices of the profile and starts the counts from 0.
    void configure(const sane::ScanProfile& profile);
    bool enabled() const { return m_leaveOutBlank || m_straighten; }
    // False when the page is to be left out; a kept page may have been straightened.
    bool process(QImage& page);
    int leftOut() const { return m_leftOut.load(); }
    int straightened() const { return m_straightened.load(); }
    // The scan's end message: how many pages were left out and how many turned ("" when neither is on).
    QString summary() const;

private:
    bool m_leaveOutBlank = false;
    bool m_straighten = false;
    BlankPageRule m_rule;
    std::atomic<int> m_leftOut{0};
    std::atomic<int> m_straightened{0};
};
