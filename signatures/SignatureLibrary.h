#pragma once
// The program's binding of libsigprobe.so, the file-type signature library: its eight exports, its
// type table and type tree (fetched once and kept), and the lookups and check lists built from
// them. It implements the analysers' view of the signature search (fs/SignatureSearch.h); one
// instance lives for the whole program (ProgramSignatureLibrary.h).
//
// The library is used only when it answers exactly interface version 0x302; otherwise it is
// unloaded again and every operation answers as for a missing library (false, null, -1).
//
// REQUIRES: bind() and unbind() while no other thread uses the instance; every other operation
// may be called from any thread (the table caches are filled under a mutex).
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "fs/SignatureSearch.h"
#include "platform/DynamicLibrary.h"
#include "sigprobe/SigProbe.h"

namespace bravik {

inline constexpr const char* kSignatureLibraryName = "libsigprobe.so";

class SignatureLibrary final : public SignatureSearch {
 public:
  // The version a library is taken to speak until GetDllVersion answers.
  static constexpr std::uint32_t kVersionUnknown = 512;

  SignatureLibrary() = default;
  SignatureLibrary(const SignatureLibrary&) = delete;
  SignatureLibrary& operator=(const SignatureLibrary&) = delete;
  ~SignatureLibrary() override;

  // Loads `fileName` (a bare name is looked for beside the program first, then on the system
  // path; a path is taken as it is) and looks up its exports. True when the library is bound.
  bool bind(const std::string& fileName = kSignatureLibraryName);
  // Forgets the tables and unloads the library.
  void unbind();

  bool isBound() const override { return version_ == sigprobe::kInterfaceVersion; }
  std::uint32_t version() const { return version_; }

  // The type table and the tree-link table, in the library's order (empty when unbound).
  std::span<const sigprobe::TypeInfo> types() const;
  std::span<const sigprobe::TreeLink> typesTree() const;

  // "ImageJPEG.jpg" and so on; null when no type has the id.
  const char* typeName(std::int32_t typeId) const override;
  // The type's display name as the library loaded it; null when it has none.
  const char* displayName(std::int32_t typeId) const;
  // The folder id of the first tree link whose member is `memberId`; -1 when none.
  std::int64_t folderOf(std::int32_t memberId) const override;
  // The library's record of a folder; null when unbound or unknown.
  const sigprobe::FolderInfo* folderInfo(std::uint32_t folderId) const;
  const char* folderName(std::uint32_t folderId) const override;
  // IsEnabled's answer; false when unbound.
  bool isEnabled(std::int32_t typeId) const;

  bool buildSearchChecks(const std::vector<std::uint32_t>& excluded,
                         CheckList& checks) const override;
  // The checks of the types the partition search runs; false when unbound.
  bool buildPartitionChecks(CheckList& checks) const;
  bool buildChecksForExtension(const std::string& extension, CheckList& checks) const override;

  // Runs the processor of `typeId` on one candidate; false when unbound or nothing was found.
  bool search(std::int32_t typeId, sigprobe::ScanReader& reader,
              sigprobe::ScanResult& result) const;

  std::unique_ptr<ClusterSearch> beginSearch(FsAnalyzer& analyser, AnalysisContext& context,
                                             TreeItem anchor) const override;

 private:
  struct Exports {
    sigprobe::GetDllVersionFn getDllVersion = nullptr;
    sigprobe::GetSupTypesFn getSupTypes = nullptr;
    sigprobe::IsEnabledFn isEnabled = nullptr;
    sigprobe::GetProcessorsFn getProcessors = nullptr;
    sigprobe::ReleaseProcessorsFn releaseProcessors = nullptr;
    sigprobe::SearchFileFn searchFile = nullptr;
    sigprobe::GetFolderInfoByIDFn getFolderInfoById = nullptr;
    sigprobe::GetTypesTreeFn getTypesTree = nullptr;
  };
  // Fills both table caches on first use.
  void fetchTables() const;
  const sigprobe::TypeInfo* findType(std::int32_t typeId) const;
  // Appends the check of `type`, when it has one.
  static void appendCheck(const sigprobe::TypeInfo& type, CheckList& checks);

  Exports exports_;
  mutable std::mutex tablesMutex_;
  mutable bool tablesFetched_ = false;
  mutable const sigprobe::TypeInfo* types_ = nullptr;
  mutable std::size_t typeCount_ = 0;
  mutable const sigprobe::TreeLink* links_ = nullptr;
  mutable std::size_t linkCount_ = 0;
  platform::DynamicLibrary library_;
  std::uint32_t version_ = kVersionUnknown;
};

}  // namespace bravik
