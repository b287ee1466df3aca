#include "platform/sane/SaneDevice.h"
#include "platform/sane/SaneFrame.h"
#include "platform/sane/SaneOptionAccess.h"
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace sane {

namespace {
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The ids of the process's threads now.
std::vector<qint64> threadIds()
{
    std::vector<qint64> ids;
    const QStringList names = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& n : names)
        ids.push_back(n.toLongLong());
    return ids;
}

// Backends that read in a thread of their own (sanei_thread) cancel that thread asynchronously in the
// sane_read that hands over a frame's last bytes (and in sane_start and sane_cancel), while the thread may
// still be leaving: freeing its buffer under the allocator's lock, or loading the unwinder under the
// dynamic loader's. A thread cancelled there leaves the lock held for ever, and the process's next
// allocation in that heap, thread start or dlopen waits on it (scanimage freezes the same way). So the
// last byte of a frame is asked for only once the threads its sane_start made are gone; they end as
// soon as the rest is in the pipe.
void waitForReaders(const std::vector<qint64>& before)
{
    std::vector<qint64> started;
    for (const qint64 id : threadIds())
        if (std::find(before.begin(), before.end(), id) == before.end())
            started.push_back(id);
    const qint64 until = nowMs() + 500;
    for (const qint64 id : started) {
        const QByteArray task = "/proc/self/task/" + QByteArray::number(id);
        while (::access(task.constData(), F_OK) == 0 && nowMs() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}
}  // namespace

// Marks a SANE call in progress, for the watchdog of a session.
class Device::InCall {
public:
    explicit InCall(std::atomic<qint64>& since) : m_since(since) { m_since = nowMs(); }
    ~InCall() { m_since = 0; }
    InCall(const InCall&) = delete;
    InCall& operator=(const InCall&) = delete;

private:
    std::atomic<qint64>& m_since;
};

qint64 Device::msInCall() const
{
    const qint64 since = m_callSince.load();
    return since == 0 ? 0 : nowMs() - since;
}

QString DeviceInfo::label() const
{
    const QString who = (vendor + u' ' + model).trimmed();
    return who.isEmpty() ? name : who + QStringLiteral(" (") + name + u')';
}

bool initialise()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        SANE_Int version = 0;
        ok = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    });
    return ok;
}

std::vector<DeviceInfo> listDevices()
{
    std::vector<DeviceInfo> out;
    if (!initialise())
        return out;
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return out;
    for (int i = 0; list[i]; ++i) {
        const SANE_Device* d = list[i];
        auto s = [](const char* c) { return c ? QString::fromUtf8(c) : QString(); };
        out.push_back({s(d->name), s(d->vendor), s(d->model), s(d->type)});
    }
    return out;
}

QString statusText(int status) { return QString::fromUtf8(sane_strstatus(SANE_Status(status))); }

Device::~Device() { close(); }

QString Device::open(const QString& name)
{
    close();
    const InCall call(m_callSince);
    if (!initialise())
        return QStringLiteral("The scanning library could not be started.");
    SANE_Handle h = nullptr;
    const SANE_Status st = sane_open(name.toUtf8().constData(), &h);
    if (st != SANE_STATUS_GOOD)
        return statusText(st);
    {
        const std::lock_guard<std::mutex> guard(m_handleLock);
        m_handle = h;
    }
    rememberDefaults(name, *this);
    return {};
}

void Device::close()
{
    const std::lock_guard<std::mutex> guard(m_handleLock);
    if (m_handle) {
        const InCall call(m_callSince);
        sane_close(SANE_Handle(m_handle));
        m_handle = nullptr;
    }
}

int Device::findOption(const QString& name) const
{
    if (!m_handle)
        return -1;
    const QByteArray n = name.toUtf8();
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(SANE_Handle(m_handle), i);
        if (!d)
            return -1;
        if (d->name && n == d->name)
            return i;
    }
}

QString Device::setOption(const QString& name, const QString& value) { return setOptionText(*this, name, value).error; }

QString Device::optionText(const QString& name) const
{
    const int i = findOption(name);
    if (i < 0)
        return {};
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(SANE_Handle(m_handle), i);
    if (d->type != SANE_TYPE_STRING || d->size <= 0 || !SANE_OPTION_IS_ACTIVE(d->cap))
        return {};
    QByteArray buf(d->size, '\0');
    if (sane_control_option(SANE_Handle(m_handle), i, SANE_ACTION_GET_VALUE, buf.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    return QString::fromUtf8(buf.constData());
}

QStringList Device::optionChoices(const QString& name) const
{
    QStringList out;
    const int i = findOption(name);
    if (i < 0)
        return out;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(SANE_Handle(m_handle), i);
    if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list)
        for (int k = 0; d->constraint.string_list[k]; ++k)
            out << QString::fromUtf8(d->constraint.string_list[k]);
    return out;
}

bool isFeederSource(const QString& source)
{
    const QString l = source.toLower();
    return l.contains(u"feeder") || l.contains(u"adf") || l.contains(u"duplex");
}

bool isDuplexSource(const QString& source) { return source.toLower().contains(u"duplex"); }

bool Device::sourceIsFeeder() const { return isFeederSource(optionText(QStringLiteral(SANE_NAME_SCAN_SOURCE))); }

bool Device::selectFeeder()
{
    if (sourceIsFeeder())
        return true;
    for (const QString& c : optionChoices(QStringLiteral(SANE_NAME_SCAN_SOURCE)))
        if (isFeederSource(c) && setOption(QStringLiteral(SANE_NAME_SCAN_SOURCE), c).isEmpty())
            return true;
    return false;
}

// A page being read is ended by readPage itself, between two reads: a sane_cancel from here would cancel
// a backend's reader thread wherever it is (sanei_thread cancels asynchronously), and a thread cancelled
// inside the C library leaves its locks held for the rest of the process (the next setlocale, malloc or
// even the exit then waits for ever).
void Device::cancel()
{
    if (m_reading.load())
        m_cancelAsked = true;
}

void Device::endScan()
{
    const std::lock_guard<std::mutex> guard(m_handleLock);
    if (m_handle) {
        const InCall call(m_callSince);
        sane_cancel(SANE_Handle(m_handle));
    }
}

void Device::drainFrame(void* handle, std::vector<char>& buf, qint64 left, const std::vector<qint64>& threadsBefore)
{
    const qint64 until = nowMs() + 3000;
    while (left > 1 && nowMs() < until) {
        SANE_Int got = 0;
        SANE_Status st;
        {
            const InCall call(m_callSince);
            st = sane_read(SANE_Handle(handle), reinterpret_cast<SANE_Byte*>(buf.data()),
                           SANE_Int(std::min<qint64>(qint64(buf.size()), left - 1)), &got);
        }
        if (st != SANE_STATUS_GOOD)
            return;
        left -= std::max<SANE_Int>(got, 0);
    }
    waitForReaders(threadsBefore);
}

PageResult Device::readPage(const std::atomic<bool>& abort)
{
    PageResult r;
    if (!m_handle) {
        r.message = QStringLiteral("No device is open.");
        return r;
    }
    SANE_Handle h = SANE_Handle(m_handle);
    // The device's resolution, for the page's dots per inch.
    const int ri = findOption(QStringLiteral(SANE_NAME_SCAN_RESOLUTION));
    if (ri > 0) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(h, ri);
        SANE_Word w = 0;
        if (d && d->size == SANE_Int(sizeof(SANE_Word))
            && sane_control_option(h, ri, SANE_ACTION_GET_VALUE, &w, nullptr) == SANE_STATUS_GOOD)
            r.dpi = d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
    }
    m_cancelAsked = false;
    m_reading = true;
    saneframe::Assembler assembler;
    std::vector<char> buf(256 * 1024);
    auto fail = [&](PageResult::Kind kind, int status, const QString& text) {
        {
            const InCall call(m_callSince);
            sane_cancel(h);
        }
        m_reading = false;
        r.kind = kind;
        r.status = status;
        r.message = text;
        r.image = QImage();
        return r;
    };
    for (;;) {
        if (abort.load())
            return fail(PageResult::Cancelled, SANE_STATUS_CANCELLED, statusText(SANE_STATUS_CANCELLED));
        const std::vector<qint64> threadsBefore = threadIds();
        SANE_Status st;
        {
            const InCall call(m_callSince);
            st = sane_start(h);
        }
        if (st != SANE_STATUS_GOOD) {
            if (st == SANE_STATUS_NO_DOCS && assembler.receivedBytes() == 0)
                return fail(PageResult::NoMoreDocuments, st, statusText(st));
            return fail(st == SANE_STATUS_CANCELLED ? PageResult::Cancelled : PageResult::Failed, st, statusText(st));
        }
        SANE_Parameters sp{};
        st = sane_get_parameters(h, &sp);
        if (st != SANE_STATUS_GOOD)
            return fail(PageResult::Failed, st, statusText(st));
        saneframe::Params p;
        p.format = int(sp.format);
        p.lastFrame = sp.last_frame != SANE_FALSE;
        p.bytesPerLine = sp.bytes_per_line;
        p.pixelsPerLine = sp.pixels_per_line;
        p.lines = sp.lines;
        p.depth = sp.depth;
        QString err = assembler.begin(p);
        if (!err.isEmpty())
            return fail(PageResult::Failed, SANE_STATUS_INVAL, err);
        const qint64 frameBytes = assembler.expectedBytes();
        qint64 frameGot = 0;
        bool readersGone = false;
        for (;;) {
            if (abort.load() || m_cancelAsked.load()) {
                // The rest of the frame is read and dropped first, so that the backend's reader has ended
                // before sane_cancel (see cancel()); a device that does not deliver it is cancelled anyway.
                if (frameBytes > 0 && !readersGone)
                    drainFrame(h, buf, frameBytes - frameGot, threadsBefore);
                return fail(PageResult::Cancelled, SANE_STATUS_CANCELLED, statusText(SANE_STATUS_CANCELLED));
            }
            // Into the page itself where the frame goes straight into the picture, else through buf.
            qint64 room = 0;
            uchar* into = assembler.nextBytes(room);
            if (room <= 0)
                into = nullptr;
            qint64 want = into ? std::min<qint64>(room, 4 << 20) : qint64(buf.size());
            if (frameBytes > 0 && !readersGone) {
                const qint64 left = frameBytes - frameGot;
                if (left <= 1) {
                    waitForReaders(threadsBefore);
                    readersGone = true;
                } else {
                    want = std::min(want, left - 1);
                }
            }
            SANE_Int got = 0;
            {
                const InCall call(m_callSince);
                st = sane_read(h, into ? into : reinterpret_cast<SANE_Byte*>(buf.data()), SANE_Int(want), &got);
            }
            frameGot += std::max<SANE_Int>(got, 0);
            if (st == SANE_STATUS_EOF)
                break;
            if (st != SANE_STATUS_GOOD)
                return fail(st == SANE_STATUS_CANCELLED ? PageResult::Cancelled : PageResult::Failed, st,
                            statusText(st));
            if (into && got > 0)
                assembler.appended(size_t(got));
            else if (got > 0 && !assembler.append(buf.data(), size_t(got)))
                return fail(PageResult::Failed, SANE_STATUS_INVAL,
                            QStringLiteral("The device sent more data than the page it reported."));
        }
        if (!readersGone)
            waitForReaders(threadsBefore);
        err = assembler.end();
        if (!err.isEmpty())
            return fail(PageResult::Failed, SANE_STATUS_INVAL, err);
        if (assembler.complete())
            break;
    }
    // The page is complete; the device is left ready for the next sheet without sane_cancel, which some
    // feeders take as the end of the batch.
    m_reading = false;
    r.kind = PageResult::Page;
    r.image = assembler.takeImage();
    if (r.dpi > 0) {
        const int dpm = int(std::lround(r.dpi / 0.0254));
        r.image.setDotsPerMeterX(dpm);
        r.image.setDotsPerMeterY(dpm);
    }
    return r;
}

}
