// A sector reader that stays in its layer.
#include "base/ResultCode.h"
#include "platform/ReadOnlyDevice.h"
