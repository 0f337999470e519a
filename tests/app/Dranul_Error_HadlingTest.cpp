#include "DialogTestSupport.h"

#include "app/Dranul_Error_Hadling.h"
#include "framework/core/Exceptions.h"
#include "model/MacToolboxException.h"

#include <QMessageBox>
#include <QPushButton>

#include <new>
#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace {

using ExceptionAlertTest = DialogTest;

template <typename E>
std::exception_ptr Caught(E error) {
    try {
        throw error;
    } catch (...) {
        return std::current_exception();
    }
}

TEST_F(ExceptionAlertTest, TheMessageNamesTheKindOfException) {
    struct Case {
        std::exception_ptr error;
        QString message;
    };
    const QString start = QStringLiteral("This action couldn't be completed because ");
    const std::vector<Case> cases{
        {Caught(fw::NilObjectException()), start + "a \"NilObjectException\" error occured."},
        {Caught(fw::OutOfBoundsException()), start + "an \"OutOfBoundsException\" error occured."},
        {Caught(fw::TypeMismatchException()), start + "a \"TypeMismatchException\" error occured."},
        {Caught(fw::KeyNotFoundException()), start + "a \"KeyNotFoundException\" error occured."},
        // A subclass is named as itself.
        {Caught(fw::EndOfFileException()), start + "an \"EndOfFileException\" error occured."},
        {Caught(MacToolboxException("FSpMakeFSRef returned error -43")),
         start + "a \"MacToolboxException\" error occured."},
        // The standard library's failures get the framework's names.
        {Caught(std::bad_alloc()), start + "an \"OutOfMemoryException\" error occured."},
        {Caught(std::bad_cast()), start + "an \"illegalCastException\" error occured."},
        {Caught(std::out_of_range("index")), start + "an \"OutOfBoundsException\" error occured."},
        {Caught(std::runtime_error("odd")), start + "a \"RuntimeException\" error occured."},
        {Caught(42), start + "a \"RuntimeException\" error occured."},
        {nullptr, "This action couldn't be completed."},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(Dranul_Error_Hadling::MessageFor(cases[i].error), cases[i].message) << i;
    }
}

TEST_F(ExceptionAlertTest, ShowsAMovableNoteWithOneDefaultOkAfterOneBeepAndReturns) {
    QStringList texts;
    bool note = false;
    bool defaultOk = false;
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
    try {
        throw fw::NilObjectException(QStringLiteral("no item"));
    } catch (...) {
        Dranul_Error_Hadling::CatchAndHandleTheError(std::current_exception());
    }
    EXPECT_EQ(fw::testing::ModalCount(), 1);
    EXPECT_EQ(fw::testing::BeepCount(), 1);
    EXPECT_TRUE(note);
    EXPECT_TRUE(defaultOk);
    EXPECT_TRUE(texts.contains("This action couldn't be completed because a \"NilObjectException\" error occured."));
    EXPECT_TRUE(texts.contains("Please quit and relaunch the application."));
    EXPECT_TRUE(texts.contains("OK"));
}

}  // namespace
