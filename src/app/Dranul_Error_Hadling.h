#pragma once

#include <QString>

#include <exception>

// Tells the user that an action failed with an exception rather than with a
// result code: a movable note alert naming the kind of exception (when it is
// one of the few kinds it knows) and advising to quit and relaunch. The hide
// and show steps of the main window hand every exception they catch to it and
// end there.
namespace Dranul_Error_Hadling {

// Beeps, shows the alert and returns once it has been dismissed. Raises
// nothing and logs nothing. An error of another kind, or none at all, shows
// the alert with the explanation only.
void CatchAndHandleTheError(std::exception_ptr error);

// The alert's main text for that error; empty when it names no kind.
QString MessageFor(std::exception_ptr error);

// The explanation under it.
QString Explanation();

}  // namespace Dranul_Error_Hadling
