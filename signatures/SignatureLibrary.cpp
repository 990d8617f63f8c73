/*
 * Binds the signature library at run time. bind() loads it and keeps it only when GetDllVersion
 * answers the interface version, then looks up the other exports and fetches the type and tree
 * tables. types() and typesTree() also fetch on first use under the mutex. Each call into the
 * library is guarded by isBound() and a non-null export, and unbind() clears the tables, exports
 * and version before unloading.
 */
#include "signatures/SignatureLibrary.h"

#include "fs/FsAnalyzer.h"
#include "signatures/SignatureStep.h"

namespace bravik {

namespace {

// Display names at or below this value are still string numbers the library has not loaded.
constexpr std::uintptr_t kLargestStringId = 0xFFFF;

// A name still at a string number gives null instead of a text pointer.
const char* loadedText(const sigprobe::DisplayName& name) {
  return name.stringId > kLargestStringId ? name.text : nullptr;
}

template <typename F>
F exportOf(const platform::DynamicLibrary& library, const char* name) {
  return reinterpret_cast<F>(library.symbol(name));
}

}  // namespace

SignatureLibrary::~SignatureLibrary() { unbind(); }

bool SignatureLibrary::bind(const std::string& fileName) {
  // Any earlier binding is dropped first, so a failed bind leaves the instance unbound.
  unbind();
  if (!library_.load(fileName)) return false;
  exports_.getDllVersion = exportOf<sigprobe::GetDllVersionFn>(library_, "GetDllVersion");
  // Without GetDllVersion, version_ stays kVersionUnknown, which differs from the interface
  // version, so isBound() is false.
  if (exports_.getDllVersion) version_ = exports_.getDllVersion();
  if (!isBound()) {
    // A library that answers another version is unloaded and leaves no export behind.
    exports_ = {};
    library_.unload();
    return false;
  }
  exports_.getSupTypes = exportOf<sigprobe::GetSupTypesFn>(library_, "GetSupTypes");
  exports_.isEnabled = exportOf<sigprobe::IsEnabledFn>(library_, "IsEnabled");
  exports_.getProcessors = exportOf<sigprobe::GetProcessorsFn>(library_, "GetProcessors");
  exports_.releaseProcessors =
      exportOf<sigprobe::ReleaseProcessorsFn>(library_, "ReleaseProcessors");
  exports_.searchFile = exportOf<sigprobe::SearchFileFn>(library_, "SearchFile");
  exports_.getFolderInfoById =
      exportOf<sigprobe::GetFolderInfoByIDFn>(library_, "GetFolderInfoByID");
  exports_.getTypesTree = exportOf<sigprobe::GetTypesTreeFn>(library_, "GetTypesTree");
  fetchTables();
  return true;
}

void SignatureLibrary::unbind() {
  {
    // Only the table caches are guarded by the mutex; exports_ and version_ are reset without it,
    // hence the rule that bind and unbind need exclusive use.
    std::lock_guard<std::mutex> lock(tablesMutex_);
    tablesFetched_ = false;
    types_ = nullptr;
    typeCount_ = 0;
    links_ = nullptr;
    linkCount_ = 0;
  }
  exports_ = {};
  version_ = kVersionUnknown;
  library_.unload();
}

void SignatureLibrary::fetchTables() const {
  std::lock_guard<std::mutex> lock(tablesMutex_);
  // tablesFetched_ is set before the library is asked, so a library that yields no tables is not
  // asked again; a count of zero or less leaves that cache empty.
  if (tablesFetched_ || !isBound()) return;
  tablesFetched_ = true;
  sigprobe::TypeInfo* types = nullptr;
  const std::int32_t typeCount = exports_.getSupTypes ? exports_.getSupTypes(&types) : 0;
  if (types && typeCount > 0) {
    types_ = types;
    typeCount_ = static_cast<std::size_t>(typeCount);
  }
  sigprobe::TreeLink* links = nullptr;
  const std::int32_t linkCount = exports_.getTypesTree ? exports_.getTypesTree(&links) : 0;
  if (links && linkCount > 0) {
    links_ = links;
    linkCount_ = static_cast<std::size_t>(linkCount);
  }
}

std::span<const sigprobe::TypeInfo> SignatureLibrary::types() const {
  fetchTables();
  std::lock_guard<std::mutex> lock(tablesMutex_);
  // The span refers to the table the library returned, not to a copy.
  return {types_, typeCount_};
}

std::span<const sigprobe::TreeLink> SignatureLibrary::typesTree() const {
  fetchTables();
  std::lock_guard<std::mutex> lock(tablesMutex_);
  return {links_, linkCount_};
}

const sigprobe::TypeInfo* SignatureLibrary::findType(std::int32_t typeId) const {
  // A linear search; the first entry with the id wins.
  for (const sigprobe::TypeInfo& type : types())
    if (type.typeId == typeId) return &type;
  return nullptr;
}

const char* SignatureLibrary::typeName(std::int32_t typeId) const {
  const sigprobe::TypeInfo* type = findType(typeId);
  return type ? type->typeName : nullptr;
}

const char* SignatureLibrary::displayName(std::int32_t typeId) const {
  const sigprobe::TypeInfo* type = findType(typeId);
  return type ? loadedText(type->displayName) : nullptr;
}

std::int64_t SignatureLibrary::folderOf(std::int32_t memberId) const {
  // A linear search of the tree links; the first link naming the member decides.
  for (const sigprobe::TreeLink& link : typesTree())
    if (link.memberId == memberId) return link.folderId;
  return -1;
}

const sigprobe::FolderInfo* SignatureLibrary::folderInfo(std::uint32_t folderId) const {
  if (!isBound() || !exports_.getFolderInfoById) return nullptr;
  return exports_.getFolderInfoById(folderId);
}

const char* SignatureLibrary::folderName(std::uint32_t folderId) const {
  const sigprobe::FolderInfo* info = folderInfo(folderId);
  return info ? loadedText(info->displayName) : nullptr;
}

bool SignatureLibrary::isEnabled(std::int32_t typeId) const {
  return isBound() && exports_.isEnabled && exports_.isEnabled(typeId);
}

bool SignatureLibrary::search(std::int32_t typeId, sigprobe::ScanReader& reader,
                              sigprobe::ScanResult& result) const {
  return isBound() && exports_.searchFile && exports_.searchFile(typeId, &reader, &result);
}

std::unique_ptr<ClusterSearch> SignatureLibrary::beginSearch(FsAnalyzer& analyser,
                                                             AnalysisContext& context,
                                                             TreeItem anchor) const {
  CheckList checks;
  // No step is started when the library is unbound or when the excluded types leave no checks;
  // otherwise the list is moved into the step.
  if (!buildSearchChecks(analyser.options().excludedTypes, checks) || checks.empty())
    return nullptr;
  return std::make_unique<SignatureStep>(*this, std::move(checks), analyser, context, anchor);
}

}  // namespace bravik
