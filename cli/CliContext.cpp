/*
 * Hands out one ApplicationContext for the whole program, built at the first call.
 */
#include "cli/CliContext.h"

namespace bravik::cli {

ApplicationContext& cliContext() {
  static ApplicationContext context;
  return context;
}

}  // namespace bravik::cli
