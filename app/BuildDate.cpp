/*
 * Gives the build date from the compiler's __DATE__, fixed when this file is compiled.
 */
#include "app/BuildDate.h"

namespace bravik {

const char* buildDate() { return __DATE__; }

}  // namespace bravik
