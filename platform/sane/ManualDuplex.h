#pragma once
// Manual duplex on a feeder that reads one side of each sheet: all fronts are read, the user turns the
// stack over and puts it back, and the backs come last sheet first. The pages are then handed on as
// front 1, back 1, front 2, back 2, ... Until then they wait in the private temporary folder, so a long
// stack does not fill the memory.
#include <QImage>
#include <QTemporaryFile>
#include <memory>
#include <vector>

namespace sane {

// The order in which to hand on the pages of a manual duplex scan: 0..fronts-1 are the fronts as read,
// fronts + k the k-th back read. With as many backs as fronts the two interleave (the backs reversed);
// otherwise a sheet went missing and no pairing is sure: the fronts in order, then the backs reversed.
std::vector<int> duplexOrder(int fronts, int backs);

// Pages held on disk, each with its resolution and a mark.
class HeldPages {
public:
    HeldPages();
    ~HeldPages();
    // Raises VbError 75 when the page cannot be written.
    void add(const QImage& page, double dpi, bool mark);
    int count() const { return int(m_pages.size()); }
    // Page i as it was added (a null image when its file could not be read back).
    QImage take(int i, double* dpi = nullptr, bool* mark = nullptr);

private:
    struct Held {
        std::unique_ptr<QTemporaryFile> file;
        double dpi = 0;
        bool mark = false;
    };
    std::vector<Held> m_pages;
};
}
