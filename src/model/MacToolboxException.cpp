#include "model/MacToolboxException.h"

// The framework's error number stays unset: callers read only the message.
MacToolboxException::MacToolboxException(const QString& message) : fw::RuntimeException(message) {}
