/*
 * Compares the effective user id, not the real one, with 0.
 */
#include "platform/UserRights.h"

#include <unistd.h>

namespace bravik::platform {

bool runningAsRoot() { return geteuid() == 0; }

}  // namespace bravik::platform
