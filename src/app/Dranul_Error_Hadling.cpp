#include "app/Dranul_Error_Hadling.h"

#include "framework/core/Exceptions.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/MessageDialog.h"

#include <new>
#include <regex>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

namespace Dranul_Error_Hadling {

namespace {

// The alerts have always spelt these two kinds this way.
QString ShownName(const QString& className) {
    if (className == QLatin1String("IllegalCastException")) return QStringLiteral("illegalCastException");
    if (className == QLatin1String("RegExException") || className == QLatin1String("RegExSearchPatternException")) {
        return QStringLiteral("RegexException");
    }
    return className;
}

// The name the user is shown for an exception. Names of the framework's own
// classes come from the exception itself; the standard library's are given
// the framework's name of the same kind of failure.
QString KindOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const fw::RuntimeException& e) {
        return ShownName(QString::fromLatin1(e.ClassName()));
    } catch (const std::bad_alloc&) {
        return QStringLiteral("OutOfMemoryException");
    } catch (const std::bad_cast&) {
        return QStringLiteral("illegalCastException");
    } catch (const std::regex_error&) {
        return QStringLiteral("RegexException");
    } catch (const std::out_of_range&) {
        return QStringLiteral("OutOfBoundsException");
    } catch (const std::invalid_argument&) {
        return QStringLiteral("InvalidArgumentException");
    } catch (const std::system_error&) {
        return QStringLiteral("IOException");
    } catch (...) {
        return QStringLiteral("RuntimeException");
    }
}

bool StartsWithVowel(const QString& name) {
    return !name.isEmpty() && QStringLiteral("AEIOUaeiou").contains(name.front());
}

}  // namespace

QString MessageFor(std::exception_ptr error) {
    if (!error) return QStringLiteral("This action couldn't be completed.");
    const QString kind = KindOf(error);
    return QStringLiteral("This action couldn't be completed because %1 \"%2\" error occured.")
        .arg(StartsWithVowel(kind) ? QStringLiteral("an") : QStringLiteral("a"), kind);
}

QString Explanation() { return QStringLiteral("Please quit and relaunch the application."); }

void CatchAndHandleTheError(std::exception_ptr error) {
    fw::MessageDialog alert;
    alert.SetIcon(fw::MessageDialog::Icon::Note);
    alert.SetMessage(MessageFor(error));
    alert.SetExplanation(Explanation());
    alert.ActionButton() = {QStringLiteral("OK"), true};
    alert.CancelButton().visible = false;
    alert.AlternateActionButton().visible = false;
    fw::Beep();
    alert.ShowModal();
}

}  // namespace Dranul_Error_Hadling
