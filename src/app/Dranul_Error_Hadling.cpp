#include "app/Dranul_Error_Hadling.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Locale.h"
#include "framework/ui/Desktop.h"
#include "framework/ui/MessageDialog.h"

#include <new>
#include <regex>
#include <stdexcept>
#include <typeinfo>

namespace Dranul_Error_Hadling {

namespace {

// The alert is in English in every language.
VEILNEST_FIXED_TEXT(kBecause, "This action couldn't be completed because %1 error occured.")
VEILNEST_FIXED_TEXT(kRelaunch, "Please quit and relaunch the application.")

QString Because(const char* kind) { return kBecause().arg(QLatin1String(kind)); }

}  // namespace

QString MessageFor(std::exception_ptr error) {
    if (!error) return QString();
    // Only these kinds of failure are named, each with its long-standing
    // spelling; where the framework has no class of its own for a kind, the
    // standard library's failure of that kind stands for it. A stack
    // overflow cannot be caught, and nothing here runs a shell, so those two
    // kinds never arrive.
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_cast&) {
        return Because("an \"illegalCastException\"");
    } catch (const fw::OutOfBoundsException&) {
        return Because("an \"OutOfBoundsException\"");
    } catch (const std::out_of_range&) {
        return Because("an \"OutOfBoundsException\"");
    } catch (const fw::TypeMismatchException&) {
        return Because("a \"TypeMismatchException\"");
    } catch (const fw::NilObjectException&) {
        return Because("a \"NilObjectException\"");
    } catch (const std::regex_error&) {
        return Because("a \"RegexException\"");
    } catch (const fw::KeyNotFoundException&) {
        return Because("a \"KeyNotFoundException\"");
    } catch (const std::bad_alloc&) {
        return Because("an \"OutOfMemoryException\"");
    } catch (...) {
        // Any other kind, the program's own included, is not named.
        return QString();
    }
}

QString Explanation() { return kRelaunch(); }

void CatchAndHandleTheError(std::exception_ptr error) {
    fw::MessageDialog alert;
    // Without a named kind the alert keeps its own (empty) message.
    if (const QString message = MessageFor(error); !message.isEmpty()) alert.SetMessage(message);
    alert.SetIcon(fw::MessageDialog::Icon::Note);
    alert.SetExplanation(Explanation());
    alert.CancelButton().visible = false;
    alert.AlternateActionButton().visible = false;
    fw::Beep();
    alert.ShowModal();
}

}  // namespace Dranul_Error_Hadling
