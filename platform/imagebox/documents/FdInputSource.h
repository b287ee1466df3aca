#pragma once
// qpdf's view of an open file descriptor, read with pread through a small block cache. qpdf's own file
// source seeks and refills its buffer for every object it parses; reading a page tree of thousands of
// objects this way costs a system call or two per object.
#include <qpdf/InputSource.hh>
#include <string>
#include <unordered_map>

class FdInputSource : public InputSource {
public:
    // fd stays owned by the caller and must outlive this source.
    FdInputSource(int fd, std::string name);
    qpdf_offset_t findAndSkipNextEOL() override;
    std::string const& getName() const override { return m_name; }
    qpdf_offset_t tell() override { return m_pos; }
    void seek(qpdf_offset_t offset, int whence) override;
    void rewind() override { m_pos = 0; }
    size_t read(char* out, size_t length) override;
    void unreadCh(char ch) override;

private:
    const std::string* block(qpdf_offset_t index);
    int m_fd;
    std::string m_name;
    qpdf_offset_t m_size = 0;
    qpdf_offset_t m_pos = 0;
    std::unordered_map<qpdf_offset_t, std::string> m_blocks;
    qpdf_offset_t m_lastIndex = -1;  // the block read last, looked up once per block rather than per byte
    const std::string* m_last = nullptr;
};
