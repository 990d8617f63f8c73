/*
 * Keeps the installed admission probe in a function-local static, and hands out a fixed accept-all
 * probe while that one is empty.
 */
#include "partitions/AdmissionProbe.h"

namespace bravik {

namespace {

AdmissionProbe& installed() {
  static AdmissionProbe probe;
  return probe;
}

}  // namespace

const AdmissionProbe& admissionProbe() {
  static const AdmissionProbe acceptAll = [](PartitionInfo&, std::uint32_t& qualityBits) {
    qualityBits = 0;
    return true;
  };
  return installed() ? installed() : acceptAll;
}

void setAdmissionProbe(AdmissionProbe probe) { installed() = std::move(probe); }

}  // namespace bravik
