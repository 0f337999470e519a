/*
 * Keeps at most one living state object: constructing a second raises, a destructor clears the
 * slot only for itself, and Instance raises when none lives.
 */
#include "model/AppState.h"

#include "framework/core/Exceptions.h"

namespace {
AppState* gState = nullptr;
}  // namespace

AppState::AppState() {
    if (gState) throw fw::RuntimeException(QStringLiteral("The application object exists already"));
    gState = this;
}

AppState::~AppState() {
    if (gState == this) gState = nullptr;
}

AppState& AppState::Instance() {
    if (!gState) throw fw::NilObjectException(QStringLiteral("No application object"));
    return *gState;
}

bool AppState::Exists() { return gState != nullptr; }
