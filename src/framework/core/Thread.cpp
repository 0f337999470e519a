#include "framework/core/Yield.h"

namespace fw {

void Yield() {}

}  // namespace fw
