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
    explicit VbError(int32_t number, QString description = {}, int systemError = 0);
    int32_t number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    // The errno of the system call that failed ("No space left on device", ...), whose reason the
    // description ends with; 0 when the error did not come from one. Messages with a fixed text add the
    // description when it is set.
    int systemError() const noexcept { return m_systemError; }
    // The reason part of such a description ("No space left on device"), without the path before it; ""
    // when systemError is 0.
    QString systemReason() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int32_t m_number;
    QString m_description;
    QByteArray m_what;
    int m_systemError = 0;
};

// Raise the error with its standard text when no description is given.
[[noreturn]] void vbRaise(int32_t number, const QString& description = {});
// Raise an error that a failed system call caused: its text is "<what>: <reason of err>".
[[noreturn]] void vbRaiseSystem(int32_t number, const QString& what, int err);
// text, followed by an empty line and the error's description when a failed system call refused the write
// (VbError::systemError: no space or quota, permission or read-only, I/O error, file too large); text
// alone otherwise (a missing folder included), or for anything that is not a VbError.
QString withSystemReason(const QString& text, const std::exception_ptr& e);
