#pragma once
// A signature library for tests of what the analysers do with the signature seam: it names a few
// types in two groups, and its search records the clusters it is handed instead of looking at
// them. Installed as the process's library for the lifetime of the object.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fs/SignatureSearch.h"

namespace bravik::test {

class NamingSignatureLibrary final : public SignatureSearch {
 public:
  static constexpr std::uint32_t kImages = 0x80000000u;
  static constexpr std::uint32_t kArchives = 0x80000001u;
  // JPEG, GIF and a type without a name are images, ZIP an archive; the last type is in no group.
  enum Type : std::int32_t { kJpeg = 1, kGif = 2, kUnnamed = 3, kZip = 4, kNoGroup = 5 };

  // A cluster the search was handed, with its first four bytes (little-endian).
  struct Examined {
    std::uint32_t markKey;
    std::uint64_t firstSector;
    std::uint32_t size;
    std::uint32_t firstWord;
    bool operator==(const Examined&) const = default;
  };

  NamingSignatureLibrary() { setSignatureSearch(this); }
  ~NamingSignatureLibrary() override { setSignatureSearch(nullptr); }

  bool isBound() const override { return bound; }
  bool buildSearchChecks(const std::vector<std::uint32_t>&, CheckList&) const override { return bound; }
  bool buildChecksForExtension(const std::string&, CheckList&) const override { return false; }
  const char* typeName(std::int32_t id) const override {
    switch (id) {
      case kJpeg: return "ImageJPEG.jpg";
      case kGif: return "ImageGIF.gif";
      case kZip: return "ArchiveZIP.zip";
      case kNoGroup: return "Loose";
      default: return nullptr;
    }
  }
  std::int64_t folderOf(std::int32_t id) const override {
    if (id == kJpeg || id == kGif || id == kUnnamed) return kImages;
    if (id == kZip) return kArchives;
    return -1;
  }
  const char* folderName(std::uint32_t id) const override {
    return id == kImages ? "Images" : id == kArchives ? "Archives" : nullptr;
  }
  // Null when `everyTypeExcluded`, as for a user who excluded every type.
  std::unique_ptr<ClusterSearch> beginSearch(FsAnalyzer&, AnalysisContext&, TreeItem anchor) const override {
    ++searches;
    lastAnchor = anchor;
    if (everyTypeExcluded) return nullptr;
    return std::make_unique<Recorder>(*this);
  }

  bool bound = true;
  bool everyTypeExcluded = false;
  // Called after each cluster is recorded (for instance to stop the analysis).
  std::function<void(const Examined&)> onExamine;
  mutable std::vector<Examined> examined;
  mutable int searches = 0;
  mutable TreeItem lastAnchor = 0;

 private:
  class Recorder final : public ClusterSearch {
   public:
    explicit Recorder(const NamingSignatureLibrary& library) : library_(library) {}
    void examine(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t markKey,
                 std::uint64_t firstSector) override {
      std::uint32_t word = 0;
      for (std::uint32_t i = 0; i < 4 && i < size; ++i) word |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
      library_.examined.push_back({markKey, firstSector, size, word});
      if (library_.onExamine) library_.onExamine(library_.examined.back());
    }

   private:
    const NamingSignatureLibrary& library_;
  };
};

}  // namespace bravik::test
