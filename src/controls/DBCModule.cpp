#include "controls/DBCModule.h"

#include "model/Carbon.h"

#include <regex>
#include <typeinfo>

namespace DBCModule {

void Require(bool condition) {
    if (!condition) throw RequireException();
}

void Ensure(bool condition) {
    if (!condition) throw EnsureException();
}

void LogException(const std::exception_ptr& e, const QString& location) {
    if (LogExceptionsToConsole) {
        QString name = QStringLiteral("RuntimeException");
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& known) {
            name = ExceptionName(known);
        } catch (...) {
        }
        TellConsole(QStringLiteral("Exception type: ") + name);
        TellConsole(QStringLiteral("Location: ") + location);
    }
    std::rethrow_exception(e);
}

QString ExceptionName(const std::exception& e) {
    // Most specific first where one class derives from another. The standard
    // library's failures of the same kind stand in for the table's classes
    // the framework has none of; a stack overflow can't be caught at all.
    if (dynamic_cast<const std::bad_cast*>(&e)) return QStringLiteral("IllegalCastException");
    if (dynamic_cast<const fw::NilObjectException*>(&e)) return QStringLiteral("NilObjectException");
    if (dynamic_cast<const fw::OutOfBoundsException*>(&e)) return QStringLiteral("OutOfBoundsException");
    if (dynamic_cast<const fw::TypeMismatchException*>(&e)) return QStringLiteral("TypeMismatchException");
    if (dynamic_cast<const fw::KeyNotFoundException*>(&e)) return QStringLiteral("KeyNotFoundException");
    if (dynamic_cast<const std::regex_error*>(&e)) return QStringLiteral("RegExException");
    if (dynamic_cast<const RequireException*>(&e)) return QStringLiteral("RequireException");
    if (dynamic_cast<const EnsureException*>(&e)) return QStringLiteral("EnsureException");
    if (dynamic_cast<const CheckException*>(&e)) return QStringLiteral("Assertion Exception");
    return QStringLiteral("RuntimeException");
}

bool SystemOSX() {
    return Wrapped("DBCModule.SystemOSX", [] { return Carbon::OSVersion() >= 0x1000; });
}

void TellConsole(const QString& text) {
    Wrapped("DBCModule.TellConsole", [&] {
        // Only systems older than this one had a report file; none is ever set.
        if (SystemOSX()) return;
        (void)text;
    });
}

}  // namespace DBCModule
