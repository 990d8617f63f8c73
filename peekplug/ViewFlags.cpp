/*
 * Keeps the view flags in one atomic word, read by viewers and set through setViewFlags; fitting
 * images and wrapping text start on.
 */
#include "peekplug/ViewFlags.h"

#include <atomic>

namespace peekplug {

namespace {
std::atomic<std::uint32_t> flags{kFlagFitImages | kFlagWrapText};
}

void setViewFlags(std::uint32_t value) { flags.store(value); }

bool viewFlag(std::uint32_t flag) { return (flags.load() & flag) != 0; }

}  // namespace peekplug
