#pragma once
// An analyser with nothing of its own, for tests of what surrounds analysers: it accepts what
// the factory gives it (or refuses, on request), reports a fixed kind and quality, answers
// estimates with "poor", and runs an analysis given as a function.
#include <functional>

#include "fs/FsAnalyzer.h"

namespace bravik::test {

class StubAnalyzer : public FsAnalyzer {
 public:
  explicit StubAnalyzer(std::uint32_t kind, std::uint32_t bootIndex = 0, bool accepts = true)
      : kind_(kind), bootIndex_(bootIndex), accepts_(accepts) {}

  bool open(const Ref<SectorSource>& source, bool quiet, OperationReport* report) override {
    return accepts_ && FsAnalyzer::open(source, quiet, report);
  }
  ResultCode analyse(AnalysisContext& context) override { return analysis ? analysis(context, false) : rc::Ok; }
  ResultCode deepAnalyse(bool, AnalysisContext& context) override {
    return analysis ? analysis(context, true) : rc::Ok;
  }
  bool recoverFile(const DataLocation&, std::uint64_t, const std::string&, bool, RecoveryControl*,
                   OperationReport*) override { return false; }
  std::uint32_t checkVolume() override { return 0x8; }
  std::unique_ptr<FileReader> openStream(const DataLocation&, std::uint64_t, const std::string&,
                                         OperationReport*) override { return nullptr; }
  std::int32_t chance(const DataLocation&, std::uint64_t, OperationReport*) override {
    ++chanceCalls;
    return ChancePoor;
  }
  std::uint64_t totalSectors() override { return 0; }
  bool canDeepAnalyse() const override { return deepPossible; }
  bool dumpRecord(const DataLocation&, const std::string&) override { return false; }
  ResultCode saveState(ArchiveWriter&) override { return rc::Ok; }
  ResultCode loadState(ArchiveReader&, AnalysisContext&) override { return rc::Ok; }
  std::uint32_t kind() const override { return kind_; }
  std::uint32_t bootSectorIndex() const override { return bootIndex_; }

  // The work of analyse (deep = false) and deepAnalyse (deep = true).
  std::function<ResultCode(AnalysisContext&, bool deep)> analysis;
  bool deepPossible = true;
  int chanceCalls = 0;

 private:
  std::uint32_t kind_;
  std::uint32_t bootIndex_;
  bool accepts_;
};

}  // namespace bravik::test
