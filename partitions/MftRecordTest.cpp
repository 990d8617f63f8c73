/*
 * Keeps the installed test in a function-local static; while it is empty, readers get a test that
 * reports every record unrecognised.
 */
#include "partitions/MftRecordTest.h"

namespace bravik {

namespace {

MftRecordTest& installed() {
  static MftRecordTest test;
  return test;
}

}  // namespace

const MftRecordTest& mftRecordTest() {
  static const MftRecordTest recognisesNothing = [](const std::uint8_t*, std::size_t, std::uint32_t) {
    return MftRecordFacts{};
  };
  return installed() ? installed() : recognisesNothing;
}

void setMftRecordTest(MftRecordTest test) { installed() = std::move(test); }

}  // namespace bravik
