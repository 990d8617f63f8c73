// A sector reader that reaches up into the file-system layer: the check must refuse it.
#include "base/ResultCode.h"
#include "fs/FolderMap.h"
