#include "core/VbError.h"

namespace vb {
QString defaultDescription(int32_t number)
{
    switch (number) {
    case errInvalidProcedureCall: return QStringLiteral("Invalid procedure call or argument");
    case errOverflow: return QStringLiteral("Overflow");
    case errOutOfMemory: return QStringLiteral("Out of memory");
    case errSubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case errDivisionByZero: return QStringLiteral("Division by zero");
    case errTypeMismatch: return QStringLiteral("Type mismatch");
    case errBadFileNameOrNumber: return QStringLiteral("Bad file name or number");
    case errFileNotFound: return QStringLiteral("File not found");
    case errFileAlreadyExists: return QStringLiteral("File already exists");
    case errInputPastEndOfFile: return QStringLiteral("Input past end of file");
    case errPermissionDenied: return QStringLiteral("Permission denied");
    case errPathFileAccess: return QStringLiteral("Path/File access error");
    case errPathNotFound: return QStringLiteral("Path not found");
    case errInvalidPropertyValue: return QStringLiteral("Invalid property value");
    case errObjectRequired: return QStringLiteral("Object required");
    case errInvalidPicture: return QStringLiteral("Invalid picture");
    case errKeyNotUnique: return QStringLiteral("Key is not unique in collection");
    case errUnexpected: return QStringLiteral("Catastrophic failure");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}
}

VbError::VbError(int32_t number, QString description)
    : m_number(number), m_description(description.isEmpty() ? vb::defaultDescription(number) : std::move(description)),
      m_what(m_description.toUtf8())
{}

void vbRaise(int32_t number, const QString& description) { throw VbError(number, description); }
