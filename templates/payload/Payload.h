#pragma once
// The data a builder appends to a template program, and the one place that knows its byte layout:
//
//   template program | 0x00 | jpeg 1 | 0x00 | ... | jpeg n | 0x00 | [options, 6 bytes] | list | 0x00 | trailer
//
// All offsets count from the first byte of the file; numbers are little-endian. The list holds one line
// "name;offset;size;" CR LF per picture (a slideshow adds "OPTIONS;offset;" CR LF last). The 15-byte
// trailer is the words 8 and 11, the list's offset in ten blank-padded digits, and 0x00.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

class QIODevice;

namespace payload {

constexpr int kTrailerSize = 15;
constexpr int kOptionsSize = 6;
// Offsets and sizes are signed 32-bit numbers: every offset and the whole file stay below 2^31.
constexpr qint64 kMaxFileSize = 0x7FFFFFFF;
inline const QString kOptionsName = QStringLiteral("OPTIONS");

struct PayloadEntry {
    QString Name;
    int32_t Offset = 0;
    int32_t Size = 0;
};

struct PayloadOptions {
    int32_t BackColor = static_cast<int32_t>(0x80000008u);  // OLE colour; a system colour stays a reference
    int16_t Interval = 3;                                   // seconds between pictures
};

QByteArray trailer(int32_t listOffset);
QByteArray optionsBytes(const PayloadOptions& options);
PayloadOptions optionsFromBytes(const QByteArray& six);
// A name that cannot break the list: ";", CR and LF become "_", and a slideshow picture may not take the
// name of the options line.
QString safeEntryName(const QString& name, bool slideshow);

// Writes one output file. The bytes go to a temporary file beside the target, which replaces the target
// only in finish(); a writer destroyed without finish() leaves the target as it was. Every method throws
// VbError on failure (errOverflow when the file would pass 2^31 bytes).
class PayloadWriter {
public:
    explicit PayloadWriter(const QString& outputPath);
    ~PayloadWriter();
    PayloadWriter(const PayloadWriter&) = delete;
    PayloadWriter& operator=(const PayloadWriter&) = delete;

    void writeTemplate(const QByteArray& program);                       // template and its pad
    PayloadEntry addEntry(const QString& name, const QByteArray& jpeg);  // picture and its pad
    void addOptions(const PayloadOptions& options);                      // slideshow options line and record
    void finish();                                                       // list, pad, trailer; replaces target

    const QByteArray& listText() const { return m_list; }
    qint64 written() const { return m_written; }
    // Tests lower the 2^31 limit to reach it with small files.
    static void setMaxFileSizeForTesting(qint64 limit);

private:
    void append(const QByteArray& bytes, qint64 extraAfter);
    struct Impl;
    Impl* d;
    QByteArray m_list;
    qint64 m_written = 0;
};

// What a template program finds at the end of its own file.
enum class ReadStatus {
    Ok,
    NoPayload,  // the trailer's ten characters are not a number: a bare template
    Broken,     // anything else that breaks the layout, or the file cannot be read
};

enum class ReaderKind { Plain, Slideshow };

struct ReadResult {
    ReadStatus status = ReadStatus::NoPayload;
    QString description;  // why a payload was refused
    QVector<PayloadEntry> Entries;
    std::optional<PayloadOptions> Options;  // slideshow only
};

// Trusts nothing in the file: the trailer, the list's offset, every line's fields and every entry's offset
// and size are checked against the file before anything is used. Entries may be empty with status Ok (a
// build cancelled before its first picture).
ReadResult readPayload(QIODevice& file, ReaderKind kind);
ReadResult readPayloadFile(const QString& path, ReaderKind kind);

// The entry's bytes and its pad byte, read from the file; empty when they do not lie inside it.
QByteArray readEntryBytes(QIODevice& file, const PayloadEntry& entry);

}  // namespace payload
