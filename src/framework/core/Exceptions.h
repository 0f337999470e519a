#pragma once

#include <QString>

#include <exception>
#include <string>

namespace fw {

// The framework's exception hierarchy. Handlers show ClassName() to the user,
// so every subclass names itself; a re-raise with `throw;` keeps the object.
class RuntimeException : public std::exception {
public:
    RuntimeException() = default;
    explicit RuntimeException(QString message, int errorNumber = 0)
        : mMessage(std::move(message)), mErrorNumber(errorNumber) {}
    ~RuntimeException() override = default;

    QString Message() const { return mMessage; }
    void SetMessage(const QString& message) { mMessage = message; mWhat.clear(); }
    int ErrorNumber() const { return mErrorNumber; }
    void SetErrorNumber(int n) { mErrorNumber = n; }

    virtual const char* ClassName() const { return "RuntimeException"; }
    const char* what() const noexcept override;

private:
    QString mMessage;
    int mErrorNumber = 0;
    mutable std::string mWhat;
};

#define FW_DECLARE_EXCEPTION(Name, Base)                                   \
    class Name : public Base {                                             \
    public:                                                                \
        using Base::Base;                                                  \
        const char* ClassName() const override { return #Name; }          \
    };

FW_DECLARE_EXCEPTION(NilObjectException, RuntimeException)
FW_DECLARE_EXCEPTION(OutOfBoundsException, RuntimeException)
FW_DECLARE_EXCEPTION(TypeMismatchException, RuntimeException)
FW_DECLARE_EXCEPTION(KeyNotFoundException, RuntimeException)
FW_DECLARE_EXCEPTION(IOException, RuntimeException)
FW_DECLARE_EXCEPTION(EndOfFileException, IOException)
FW_DECLARE_EXCEPTION(UnsupportedFormatException, RuntimeException)
FW_DECLARE_EXCEPTION(FunctionNotFoundException, RuntimeException)
FW_DECLARE_EXCEPTION(InvalidArgumentException, RuntimeException)
FW_DECLARE_EXCEPTION(UnsupportedOperationException, RuntimeException)
// Thrown inside a cooperative thread that is being killed so its stack unwinds;
// the scheduler swallows it.
FW_DECLARE_EXCEPTION(ThreadEndException, RuntimeException)

}  // namespace fw
