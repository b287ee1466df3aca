/*
 * Serves qpdf's reads from a descriptor through cached blocks of 64 KB. read() and
 * findAndSkipNextEOL() both fetch through block(), which tries the block used last, then the map,
 * then the disk. The position lives in m_pos alone, since pread does not move the descriptor's own
 * offset. The size is taken once at construction, so later growth of the file is not seen.
 */
#include "platform/imagebox/documents/FdInputSource.h"
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qpdf_offset_t kBlock = 64 * 1024;
constexpr size_t kMaxBlocks = 256;  // 16 MB at most
}

FdInputSource::FdInputSource(int fd, std::string name) : m_fd(fd), m_name(std::move(name))
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        throw std::runtime_error(m_name + ": cannot be read");
    m_size = st.st_size;
}

const std::string* FdInputSource::block(qpdf_offset_t index)
{
    if (index == m_lastIndex)
        return m_last;
    const auto it = m_blocks.find(index);
    if (it != m_blocks.end()) {
        m_lastIndex = index;
        return m_last = &it->second;
    }
    // A full cache is emptied as a whole, which ends the life of pointers returned earlier;
    // callers use a block only until they ask for the next.
    if (m_blocks.size() >= kMaxBlocks)
        m_blocks.clear();
    // The last block is shorter: in a file of 150000 bytes block 2 starts at 131072 and holds
    // 18928.
    std::string data(size_t(std::min(kBlock, m_size - index * kBlock)), '\0');
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pread(m_fd, data.data() + done, data.size() - done, index * kBlock + qpdf_offset_t(done));
        if (n <= 0)
            break;
        done += size_t(n);
    }
    data.resize(done);
    m_lastIndex = index;
    return m_last = &m_blocks.emplace(index, std::move(data)).first->second;
}

size_t FdInputSource::read(char* out, size_t length)
{
    // The base class reports this as the start of the latest read.
    last_offset = m_pos;
    size_t copied = 0;
    while (copied < length && m_pos < m_size) {
        const std::string* b = block(m_pos / kBlock);
        const size_t at = size_t(m_pos % kBlock);
        // A block cut short by a failed read ends the copy here; without this the loop would not
        // advance.
        if (at >= b->size())
            break;
        const size_t n = std::min(length - copied, b->size() - at);
        std::memcpy(out + copied, b->data() + at, n);
        copied += n;
        m_pos += qpdf_offset_t(n);
    }
    return copied;
}

void FdInputSource::seek(qpdf_offset_t offset, int whence)
{
    qpdf_offset_t to = offset;
    if (whence == SEEK_CUR)
        to = m_pos + offset;
    else if (whence == SEEK_END)
        to = m_size + offset;
    // A position past the end is allowed, and read() then returns 0.
    if (to < 0)
        throw std::runtime_error(m_name + ": seek before the start of the file");
    m_pos = to;
}

// Stepping back is enough, as the byte can be read again from the file.
void FdInputSource::unreadCh(char)
{
    if (m_pos > 0)
        --m_pos;
}

qpdf_offset_t FdInputSource::findAndSkipNextEOL()
{
    // Scans the cached blocks in place: qpdf calls this once per line of a cross-reference table.
    auto isEol = [](char c) { return c == '\r' || c == '\n'; };
    while (m_pos < m_size) {
        const std::string* b = block(m_pos / kBlock);
        const size_t at = size_t(m_pos % kBlock);
        if (at >= b->size())
            break;
        const char* begin = b->data() + at;
        const char* end = b->data() + b->size();
        const char* p = std::find_if(begin, end, isEol);
        m_pos += qpdf_offset_t(p - begin);
        // No line end in this block: m_pos now stands at the start of the next one.
        if (p == end)
            continue;
        // Returns the offset of the first line-end character and leaves m_pos after the whole run:
        // for "ab\r\n\ncd" from 0 it returns 2 and stops at 5.
        const qpdf_offset_t result = m_pos;
        ++m_pos;
        char ch;
        while (read(&ch, 1) == 1) {
            if (!isEol(ch)) {
                unreadCh(ch);
                break;
            }
        }
        return result;
    }
    return m_pos;
}
