#pragma once
// Files from outside are read only when they are regular files of a bounded size: a device (/dev/zero),
// a symbolic link to one, a named pipe or a folder is refused at once, without a single read that could
// block or never end. Each reader states its cap beside its own format.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace outsidefile {

// Opens the file for reading when, after following links, it is a regular file of at most maxBytes;
// never blocks on a pipe or a device. The descriptor (close-on-exec) or -1; sizeOut gets the size.
int openRegular(const QString& path, int64_t maxBytes, int64_t* sizeOut = nullptr);
// Whether openRegular would accept the file (for paths handed on to a library that opens them itself).
bool isRegularWithin(const QString& path, int64_t maxBytes);
// The whole file when openRegular accepts it and every byte could be read; false leaves bytes empty.
bool readRegular(const QString& path, int64_t maxBytes, QByteArray& bytes);

}
