#pragma once
// The program-wide state of bravik-cli: what start-up filled (resource library, settings).
#include "app/ApplicationContext.h"

namespace bravik::cli {

ApplicationContext& cliContext();

}  // namespace bravik::cli
