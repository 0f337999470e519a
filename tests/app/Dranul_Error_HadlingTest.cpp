/*
 * Tests the program's exception alert. MessageFor turns a caught exception into the alert's first
 * sentence: it names four framework kinds, their subclasses and the standard library failures of
 * the same kinds, and gives an empty string for anything else, including a null pointer.
 * CatchAndHandleTheError beeps once, shows one plain-text information box with a single default OK
 * button and the relaunch advice, and returns once that box is answered. The tests answer the box
 * through the next-modal hook, which they register before the call.
 */
#include "support/DialogTestSupport.h"

#include "app/Dranul_Error_Hadling.h"
#include "framework/core/Exceptions.h"
#include "model/MacToolboxException.h"

#include <QMessageBox>
#include <QPushButton>

#include <new>
#include <regex>
#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace {

using ExceptionAlertTest = DialogTest;

// Throws the value and hands back the in-flight exception, so each case holds the same kind of
// pointer a catch block would pass on. E is deduced from the argument, so a subclass is thrown as
// itself and a plain int as an int.
template <typename E>
std::exception_ptr Caught(E error) {
    try {
        throw error;
    } catch (...) {
        return std::current_exception();
    }
}

// A failure of the program's own that is a kind of missing object.
class MissingEntryException : public fw::NilObjectException {
public:
    // The case below still expects NilObjectException in the message, so the name given here must
    // not be what reaches the alert.
    const char* ClassName() const override { return "MissingEntryException"; }
};

TEST_F(ExceptionAlertTest, OnlyTheKnownKindsAreNamed) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString message;  // empty: the alert gives the explanation only
    };
    // Each expected text joins this start with the kind's name and its article, a or an.
    const QString start = QStringLiteral("This action couldn't be completed because ");
    const std::vector<Case> cases{
        {"nil object", Caught(fw::NilObjectException()), start + "a \"NilObjectException\" error occured."},
        {"out of bounds", Caught(fw::OutOfBoundsException()), start + "an \"OutOfBoundsException\" error occured."},
        {"type mismatch", Caught(fw::TypeMismatchException()), start + "a \"TypeMismatchException\" error occured."},
        {"key not found", Caught(fw::KeyNotFoundException()), start + "a \"KeyNotFoundException\" error occured."},
        // A subclass counts as its class.
        {"subclass", Caught(MissingEntryException()), start + "a \"NilObjectException\" error occured."},
        // The standard library's failures of the same kinds.
        {"bad_cast", Caught(std::bad_cast()), start + "an \"illegalCastException\" error occured."},
        {"out_of_range", Caught(std::out_of_range("index")), start + "an \"OutOfBoundsException\" error occured."},
        {"regex_error", Caught(std::regex_error(std::regex_constants::error_brack)),
         start + "a \"RegexException\" error occured."},
        {"bad_alloc", Caught(std::bad_alloc()), start + "an \"OutOfMemoryException\" error occured."},
        {"bad_array_new_length", Caught(std::bad_array_new_length()),
         start + "an \"OutOfMemoryException\" error occured."},
        // Everything else is not named.
        {"program's own", Caught(MacToolboxException("FSpMakeFSRef returned error -43")), QString()},
        {"framework, not listed", Caught(fw::EndOfFileException()), QString()},
        {"framework base", Caught(fw::RuntimeException(QStringLiteral("odd"))), QString()},
        {"invalid_argument", Caught(std::invalid_argument("x")), QString()},
        {"runtime_error", Caught(std::runtime_error("odd")), QString()},
        {"not an exception class", Caught(42), QString()},
        {"no exception object", nullptr, QString()},
    };
    // The case name is streamed into the failure so that a mismatch shows which exception caused
    // it.
    for (const Case& c : cases) {
        EXPECT_EQ(Dranul_Error_Hadling::MessageFor(c.error), c.message) << c.name;
    }
}

TEST_F(ExceptionAlertTest, ShowsAMovableNoteWithOneDefaultOkAfterOneBeepAndReturns) {
    QStringList texts;
    bool note = false;
    bool defaultOk = false;
    // Registered before the call so that it answers the box the call shows. Return picks the
    // default button and lets the call return.
    fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
        texts = modal.Texts();
        auto* box = qobject_cast<QMessageBox*>(modal.widget);
        ASSERT_NE(box, nullptr);
        note = box->icon() == QMessageBox::Information;
        defaultOk = box->defaultButton() != nullptr && box->defaultButton()->text() == "OK";
        EXPECT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        SaveShot(modal.widget, "exception-alert");
        fw::testing::PressKey(modal.widget, Qt::Key_Return);
    });
    // Thrown and caught here so that current_exception gives a live pointer, as a real failing
    // action would.
    try {
        throw fw::NilObjectException(QStringLiteral("no item"));
    } catch (...) {
        Dranul_Error_Hadling::CatchAndHandleTheError(std::current_exception());
    }
    // Exactly one box and one beep: the handler neither repeats the alert nor beeps again.
    EXPECT_EQ(fw::testing::ModalCount(), 1);
    EXPECT_EQ(fw::testing::BeepCount(), 1);
    EXPECT_TRUE(note);
    EXPECT_TRUE(defaultOk);
    EXPECT_TRUE(texts.contains("This action couldn't be completed because a \"NilObjectException\" error occured."));
    EXPECT_TRUE(texts.contains("Please quit and relaunch the application."));
    EXPECT_TRUE(texts.contains("OK"));
}

TEST_F(ExceptionAlertTest, AnUnnamedKindGivesTheExplanationOnly) {
    struct Case {
        const char* name;
        std::exception_ptr error;
    };
    for (const Case& c : {Case{"program's own", Caught(MacToolboxException("lstat returned error 2"))},
                          Case{"no exception object", nullptr}}) {
        SCOPED_TRACE(c.name);
        // The loop runs twice, so the count is reset to see one beep per call rather than a
        // running total.
        fw::testing::ResetBeepCount();
        QStringList texts;
        fw::testing::AnswerNextModal([&](fw::testing::Modal& modal) {
            texts = modal.Texts();
            fw::testing::PressKey(modal.widget, Qt::Key_Return);
        });
        Dranul_Error_Hadling::CatchAndHandleTheError(c.error);
        EXPECT_EQ(fw::testing::BeepCount(), 1);
        // Sorted so the order of the box's texts does not matter. Only the button and the advice
        // remain, with no first sentence.
        texts.sort();
        EXPECT_EQ(texts, QStringList({"OK", "Please quit and relaunch the application."}));
    }
}

}  // namespace
