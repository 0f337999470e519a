/*
 * Tests the design-by-contract helpers. Require and Ensure raise fresh, empty exceptions only on a
 * false condition. LogException and Wrapped pass on the very same exception object they received.
 * ExceptionName maps exception types to fixed names, and SystemOSX follows an overridable system
 * version. Tests that capture stderr or switch the shared console flag undo that before they end.
 */
#include "controls/DBCModule.h"
#include "model/Carbon.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <stdexcept>
#include <typeinfo>

namespace {

// Adds nothing of its own; it shows that ExceptionName names a derived exception after the base
// class the table lists.
class OwnRequireException : public RequireException {};

// Fails the test when the check raises nothing. Otherwise it requires a matching class name and a
// message and error number still at their empty defaults; an exception outside
// fw::RuntimeException escapes to gtest and fails the test.
template <typename Check>
void ExpectFreshException(Check check, const char* className) {
    try {
        check();
        ADD_FAILURE() << "nothing raised";
    } catch (const fw::RuntimeException& e) {
        EXPECT_STREQ(e.ClassName(), className);
        EXPECT_TRUE(e.Message().isEmpty());
        EXPECT_EQ(e.ErrorNumber(), 0);
    }
}

}  // namespace

TEST(DBCModule, RequireAndEnsureRaiseOnlyOnAFalseCondition) {
    EXPECT_NO_THROW(DBCModule::Require(true));
    EXPECT_NO_THROW(DBCModule::Ensure(true));
    ExpectFreshException([] { DBCModule::Require(false); }, "RequireException");
    ExpectFreshException([] { DBCModule::Ensure(false); }, "EnsureException");
}

TEST(DBCModule, LogExceptionRaisesTheSameObjectAgainAndWritesNothing) {
    testing::internal::CaptureStderr();
    // The addresses of the caught objects prove that LogException rethrows the same object,
    // keeping its derived type, message and number.
    const fw::RuntimeException* thrown = nullptr;
    const fw::RuntimeException* raisedAgain = nullptr;
    try {
        try {
            throw fw::NilObjectException(QStringLiteral("gone"), 7);
        } catch (const fw::RuntimeException& e) {
            thrown = &e;
            // The exception_ptr taken inside the handler refers to the exception being handled, so
            // the rethrow reaches the outer catch as a NilObjectException.
            DBCModule::LogException(std::current_exception(), QStringLiteral("Test.Method"));
        }
    } catch (const fw::NilObjectException& again) {
        raisedAgain = &again;
        EXPECT_EQ(again.Message(), QStringLiteral("gone"));
        EXPECT_EQ(again.ErrorNumber(), 7);
    }
    EXPECT_EQ(raisedAgain, thrown);
    // Nothing may reach stderr, even though the exception went through the logger.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DBCModule, AWrappedBodyEndsWithTheExceptionItRaised) {
    EXPECT_EQ(DBCModule::Wrapped("Test.Value", [] { return 42; }), 42);
    const fw::OutOfBoundsException* inner = nullptr;
    try {
        // The bare throw rethrows the object whose address was kept in inner, so the outer catch
        // can compare addresses.
        DBCModule::Wrapped("Test.Throw", [&]() -> int {
            try {
                throw fw::OutOfBoundsException(QStringLiteral("index"));
            } catch (const fw::OutOfBoundsException& e) {
                inner = &e;
                throw;
            }
        });
        ADD_FAILURE() << "nothing raised";
    } catch (const fw::OutOfBoundsException& e) {
        EXPECT_EQ(&e, inner);
    }
}

TEST(DBCModule, ExceptionNamesComeFromTheTableFirstMatchFirst) {
    struct Case {
        std::function<void()> raise;
        const char* name;
    };
    // Each entry raises one type and gives the name expected. IOException and std::runtime_error
    // match no specific entry and get the general name, and CheckException gets a name containing
    // a space.
    const Case cases[] = {
        {[] { throw fw::NilObjectException(); }, "NilObjectException"},
        {[] { throw fw::OutOfBoundsException(); }, "OutOfBoundsException"},
        {[] { throw fw::TypeMismatchException(); }, "TypeMismatchException"},
        {[] { throw fw::KeyNotFoundException(); }, "KeyNotFoundException"},
        {[] { throw RequireException(); }, "RequireException"},
        {[] { throw OwnRequireException(); }, "RequireException"},  // a subclass counts as its base
        {[] { throw EnsureException(); }, "EnsureException"},
        {[] { throw CheckException(); }, "Assertion Exception"},
        {[] { throw std::bad_cast(); }, "IllegalCastException"},
        {[] { throw std::regex_error(std::regex_constants::error_brack); }, "RegExException"},
        {[] { throw fw::IOException(); }, "RuntimeException"},  // outside the table
        {[] { throw fw::RuntimeException(); }, "RuntimeException"},
        {[] { throw std::runtime_error("plain"); }, "RuntimeException"},
    };
    // Catching std::exception lets std::bad_cast and std::regex_error, which are not framework
    // exceptions, reach ExceptionName too.
    for (const Case& c : cases) {
        try {
            c.raise();
        } catch (const std::exception& e) {
            EXPECT_EQ(DBCModule::ExceptionName(e), QString::fromLatin1(c.name)) << c.name;
        }
    }
}

TEST(DBCModule, SystemOSXFromTheSystemVersion) {
    // Versions below 4096 give false and 4096 or more give true, so 4095 and 4096 pin the
    // boundary.
    const std::pair<qint32, bool> cases[] = {{0, false}, {4095, false}, {4096, true}, {0x10A0, true}};
    for (const auto& [version, expected] : cases) {
        // Each override lasts only until the end of its loop pass.
        const Carbon::OSVersionOverride system(version);
        EXPECT_EQ(DBCModule::SystemOSX(), expected) << version;
    }
    // With every override gone, the system's own value is expected to be true.
    EXPECT_TRUE(DBCModule::SystemOSX());
}

TEST(DBCModule, ReportsStaySilentEvenWhenSwitchedOn) {
    testing::internal::CaptureStderr();
    // A shared switch; it is set back to false below so other tests see its default.
    DBCModule::LogExceptionsToConsole = true;
    bool raisedAgain = false;
    try {
        DBCModule::LogException(std::make_exception_ptr(EnsureException()), QStringLiteral("Test.On"));
    } catch (const EnsureException&) {
        raisedAgain = true;
    }
    // Switching console logging on changes neither the rethrow nor the silence, and TellConsole
    // writes nothing either.
    EXPECT_TRUE(raisedAgain);
    DBCModule::TellConsole(QStringLiteral("text"));
    DBCModule::LogExceptionsToConsole = false;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
