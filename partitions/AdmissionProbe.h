#pragma once
// The check a partition candidate passes before it is admitted to a disk's list: an analyser is
// created for it quietly; when none can be created the candidate is dropped, otherwise the
// quality bits of the analyser's volume check join the candidate's evidence flags. The analyser
// framework installs its probe at start; until then every candidate that a boot-sector
// recogniser proved is accepted with no quality bits.
#include <cstdint>
#include <functional>

namespace bravik {

class PartitionInfo;

// Returns false to drop the candidate; else sets `qualityBits` (bits 2 to 8 of the flags).
using AdmissionProbe = std::function<bool(PartitionInfo& candidate, std::uint32_t& qualityBits)>;

// The installed probe (the accept-all one when none was installed).
const AdmissionProbe& admissionProbe();
// Installs `probe`; an empty function restores the accept-all probe. Set it at start-up,
// before any scan runs.
void setAdmissionProbe(AdmissionProbe probe);

}  // namespace bravik
