#pragma once
// The one error type of the program. It carries the numbers that callers test (the classic runtime
// numbers: 5, 6, 13, 53, 62, 380, 481, 0x8000FFFF, ...) and a description.
#include <QString>
#include <exception>
#include <cstdint>

namespace vb {
enum ErrorNumber : int32_t {
    errInvalidProcedureCall = 5,
    errOverflow = 6,
    errOutOfMemory = 7,
    errSubscriptOutOfRange = 9,
    errDivisionByZero = 11,
    errTypeMismatch = 13,
    errBadFileNameOrNumber = 52,
    errFileNotFound = 53,
    errFileAlreadyExists = 58,
    errInputPastEndOfFile = 62,
    errPermissionDenied = 70,
    errPathFileAccess = 75,
    errPathNotFound = 76,
    errObjectVariableNotSet = 91,
    errControlArrayElementMissing = 340,
    errObjectRequired = 424,
    errInvalidPropertyValue = 380,
    errInvalidPicture = 481,
    // The keyed collections (list view items, status bar panels, task basket).
    errIndexOutOfBounds = 35600,
    errElementNotFound = 35601,
    errKeyNotUnique = 35602,
    // The imaging control's "cannot read or write this file"; callers recover from it (load again
    // through LoadPic, skip the row).
    errUnexpected = static_cast<int32_t>(0x8000FFFF),
};

// Text of the standard runtime errors, "Application-defined or object-defined error" for others.
QString defaultDescription(int32_t number);
}

class VbError : public std::exception {
public:
    explicit VbError(int32_t number, QString description = {});
    int32_t number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int32_t m_number;
    QString m_description;
    QByteArray m_what;
};

// Raise the error with its standard text when no description is given.
[[noreturn]] void vbRaise(int32_t number, const QString& description = {});
