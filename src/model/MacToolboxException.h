#pragma once

#include "framework/core/Exceptions.h"

// A failed system call of the file-system layer: the call's name and its error
// code travel in the message, e.g. "FSpMakeFSRef returned error -43".
class MacToolboxException : public fw::RuntimeException {
public:
    explicit MacToolboxException(const QString& message);
    const char* ClassName() const override { return "MacToolboxException"; }
};
