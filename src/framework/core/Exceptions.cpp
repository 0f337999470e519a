/*
 * Builds what() on first use as "ClassName: message", or the class name alone, and caches it until
 * SetMessage clears it.
 */
#include "framework/core/Exceptions.h"

namespace fw {

const char* RuntimeException::what() const noexcept {
    if (mWhat.empty()) {
        mWhat = std::string(ClassName());
        if (!mMessage.isEmpty()) mWhat += ": " + mMessage.toStdString();
    }
    return mWhat.c_str();
}

}  // namespace fw
