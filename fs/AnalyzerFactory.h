#pragma once
// Picks and opens the analyser for a volume: the descriptor's own file-system kind, else the kind
// its boot sector shows; a lettered volume A: with no recognisable boot sector is taken for a
// 1.44 MB diskette with a synthesised boot sector.
#include <cstdint>
#include <functional>
#include <memory>

#include "fs/FsAnalyzer.h"
#include "io/SourceInfo.h"

namespace bravik {

class OperationReport;

// The kind sector 0 (the replacement boot sector when the source has one) or sector 2 shows:
// NTFS before FAT, then the synthetic raw-area sector, then the HFS family; 0 when none.
std::uint32_t detectKind(SectorSource& source);

// The boot sector of an empty 1.44 MB diskette that stands in for an unreadable one.
BootSector disketteBootSector();

// Creates, opens and returns the analyser for `volume`, or null: the source cannot be opened,
// the kind is unknown (told to the user through TextId::FileSystemNotSupported unless `quiet`), or the analyser
// refuses the volume.
std::unique_ptr<FsAnalyzer> createAnalyser(SourceInfo& volume, bool quiet, OperationReport* report);

// How an analyser of one kind is made. Each file system's analyser registers itself; a kind with
// no analyser makes createAnalyser refuse the volume.
using AnalyserMaker = std::function<std::unique_ptr<FsAnalyzer>()>;
void registerAnalyser(std::uint32_t kind, AnalyserMaker maker);
bool analyserRegistered(std::uint32_t kind);

// Makes partition admission go through createAnalyser: a candidate the analyser of its kind
// refuses is dropped, and the analyser's volume check gives the quality bits. A candidate of a
// kind that has no analyser in this build keeps the boot-sector recogniser's verdict, with no
// quality bits, so partitions stay listed while their analyser is missing. Installs the partition
// search's test for the MFT's own file record as well.
void installAnalyserAdmissionProbe();

}  // namespace bravik
