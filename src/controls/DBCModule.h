#pragma once

#include "framework/core/Exceptions.h"
#include "framework/core/FolderItem.h"

#include <QString>

#include <exception>
#include <utility>

// A failed precondition, a failed postcondition, and an assertion (which
// nothing raises; it keeps its place in the name table).
class RequireException : public fw::RuntimeException {
public:
    using RuntimeException::RuntimeException;
    const char* ClassName() const override { return "RequireException"; }
};

class EnsureException : public fw::RuntimeException {
public:
    using RuntimeException::RuntimeException;
    const char* ClassName() const override { return "EnsureException"; }
};

class CheckException : public fw::RuntimeException {
public:
    using RuntimeException::RuntimeException;
    const char* ClassName() const override { return "CheckException"; }
};

// Contract checks of the Window menu's classes. Reporting is off: LogException
// only raises the exception again, the very same object.
namespace DBCModule {

// Never set by the program; kept so reports can be switched on while debugging.
inline bool LogExceptionsToConsole = false;
// Where older systems sent reports; nothing sets it, and this system never uses it.
inline fw::FolderItemPtr LogFile;

// Raise a new RequireException / EnsureException, with nothing set on it, when
// the condition is false.
void Require(bool condition);
void Ensure(bool condition);

// Reports the exception when reporting is on, then raises it again.
[[noreturn]] void LogException(const std::exception_ptr& e, const QString& location);

// The name of the exception's class as reports give it: the first class of a
// fixed table it belongs to, "RuntimeException" when none.
QString ExceptionName(const std::exception& e);

// True on every system this program runs on, so reports never go to a file.
bool SystemOSX();
void TellConsole(const QString& text);

// Runs body; an exception leaving it goes through LogException with the
// location text ("Class.Method"), so it leaves Wrapped unchanged.
template <typename Body>
decltype(auto) Wrapped(const char* location, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        LogException(std::current_exception(), QString::fromLatin1(location));
    }
}

}  // namespace DBCModule
