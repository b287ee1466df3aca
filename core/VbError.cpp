/*
 * Builds the program's errors and turns them into text. vbRaiseSystem stores the errno and puts
 * its reason after ": ", the same separator that systemReason() searches for. withSystemReason()
 * later uses the stored errno to decide whether a message gets the description added.
 */
#include "core/VbError.h"
#include <cerrno>
#include <cstring>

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
    // Numbers of the enum without a case above, such as 91, 340 and 35600, get this text too.
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}
}

// Members are initialised in the order the class declares them, so m_description is ready when
// m_what is made from it. m_what keeps the UTF-8 bytes because what() returns a pointer into them.
VbError::VbError(int32_t number, QString description, int systemError)
    : m_number(number), m_description(description.isEmpty() ? vb::defaultDescription(number) : std::move(description)),
      m_what(m_description.toUtf8()), m_systemError(systemError)
{}

QString VbError::systemReason() const
{
    if (m_systemError == 0)
        return {};
    // The last separator is taken because the path may contain one too: "/a: b/c.tif: Permission
    // denied" gives "Permission denied".
    const qsizetype at = m_description.lastIndexOf(QLatin1String(": "));
    return at < 0 ? m_description : m_description.mid(at + 2);
}

void vbRaise(int32_t number, const QString& description) { throw VbError(number, description); }

void vbRaiseSystem(int32_t number, const QString& what, int err)
{
    // Both values go in with one arg call, so a "%2" inside the path is not taken for a
    // placeholder.
    throw VbError(number, QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(strerror(err))), err);
}

QString withSystemReason(const QString& text, const std::exception_ptr& e)
{
    if (!e)
        return text;
    try {
        // Rethrowing is how the type behind the pointer is reached; both handlers stay inside this
        // function, so nothing escapes. An error without an errno carries 0, matches no case and
        // leaves the text plain.
        std::rethrow_exception(e);
    } catch (const VbError& v) {
        // What the place the file goes to refused; a path that does not exist keeps the plain message.
        const int err = v.systemError();
        if (err == ENOSPC || err == EDQUOT || err == EROFS || err == EACCES || err == EPERM || err == EIO
            || err == EFBIG)
            return text + QStringLiteral("\n\n") + v.description();
    } catch (...) {
    }
    return text;
}
