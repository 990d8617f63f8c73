/*
 * Implements the FAT test helpers. AnalysedVolume opens an image through the analyser factory and
 * keeps the analyser only if it is a FAT one. It wires its own cancel flag, current item, report
 * and main window into the analysis context, and after analyse() turns the tree and folder map
 * into a path-keyed listing. content() reads a file back through openStream. Manifests are parsed
 * from "<fixture>.md5" files and hashed with OpenSSL's MD5. FakeSignatureSearch installs itself as
 * the signature search for its lifetime and returns a search that records each examined mark key.
 */
#include "tests/fs/fat/FatTestSupport.h"

#include <openssl/evp.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "services/ResourceLibrary.h"
#include "fs/AnalyzerFactory.h"

namespace bravik::test {

// Loads at most once: once the library reports loaded, later calls return true without loading
// again.
bool loadTexts() { return resources().loaded() || resources().load(); }

AnalysedVolume::AnalysedVolume(const std::filesystem::path& image)
    : info_(makeRef<ImageInfo>(image.string(), image.string())) {
  loadTexts();
  std::unique_ptr<FsAnalyzer> made = createAnalyser(*info_, true, &report);
  // Any other analyser kind is destroyed when `made` goes out of scope, leaving analyser_ null so
  // tests can assert the refusal.
  if (made && made->kind() == FsFat) analyser_.reset(static_cast<FatAnalyzer*>(made.release()));
  context.cancel = &cancel;
  context.currentItem = &current;
  context.report = &report;
  context.mainWindow = &mainWindow;
}

AnalysedVolume::~AnalysedVolume() = default;

// No null check: only valid when the constructor kept a FAT analyser.
ResultCode AnalysedVolume::analyse() { return analyser_->analyse(context); }

std::map<std::string, ListedEntry> AnalysedVolume::listing() const {
  std::map<std::string, ListedEntry> out;
  struct Pending {
    TreeItem item;
    std::string path;  // of the item; "" for the root folder "."
  };
  std::vector<Pending> pending;
  // Seeds a depth-first walk with the top-level items; "." maps to the empty path so files of the
  // root folder get no folder prefix.
  for (TreeItem i = tree.firstChild(kTreeRoot); i != 0; i = tree.nextSibling(i)) {
    const std::string text = tree.itemText(i);
    pending.push_back({i, text == "." ? "" : text});
  }
  while (!pending.empty()) {
    const Pending at = pending.back();
    pending.pop_back();
    // The item's param is the folder's id in the folder map; an item without a folder is skipped
    // together with its subtree.
    Ref<FolderItem> folder = folders.find(static_cast<std::uint32_t>(tree.itemParam(at.item)));
    if (!folder) continue;
    const std::string prefix = at.path.empty() ? "" : at.path + "/";
    if (!at.path.empty())
      out.emplace(at.path, ListedEntry{at.path, true, folder->deleted != 0, 0, folder->location});
    for (const FileItem& f : folder->files())
      out.emplace(prefix + f.name, ListedEntry{prefix + f.name, false, f.deleted != 0, f.size, f.location});
    for (TreeItem c = tree.firstChild(at.item); c != 0; c = tree.nextSibling(c))
      pending.push_back({c, prefix + tree.itemText(c)});
  }
  return out;
}

std::string AnalysedVolume::content(const ListedEntry& entry, const std::string& name) const {
  std::unique_ptr<FileReader> reader = analyser_->openStream(entry.location, entry.size, name, nullptr);
  if (!reader) return "<no reader>";
  std::string bytes(static_cast<std::size_t>(entry.size), '\0');
  const std::uint32_t got = reader->read(0, static_cast<std::uint32_t>(entry.size), bytes.data());
  // Shrinks to what was actually read, so a chain that ends early gives a shorter string than
  // entry.size.
  bytes.resize(got);
  return bytes;
}

std::vector<ManifestEntry> readManifest(const std::string& fixture) {
  std::vector<ManifestEntry> out;
  std::ifstream in(dataDir() / (fixture + ".md5"));
  std::string line;
  while (std::getline(in, line)) {
    // Lines are "md5  state  path" with two-space separators; the path is everything after the
    // second one, so it may contain single spaces.
    const std::size_t a = line.find("  ");
    const std::size_t b = line.find("  ", a + 2);
    if (a == std::string::npos || b == std::string::npos) continue;
    out.push_back({line.substr(0, a), line.substr(a + 2, b - a - 2), line.substr(b + 2)});
  }
  return out;
}

std::string md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  static const char* digits = "0123456789abcdef";
  // Each digest byte becomes two lowercase hex digits, high nibble first: 0x3A gives "3a".
  for (unsigned i = 0; i < length; ++i) {
    hex += digits[digest[i] >> 4];
    hex += digits[digest[i] & 15];
  }
  return hex;
}

namespace {

QuickCheck signatureCheck() {
  // Type id 7; matches only when at least 9 bytes are given and they start with the signature.
  return {7, [](const std::uint8_t* bytes, std::uint32_t length, std::uint32_t&) {
            return length >= 9 && std::memcmp(bytes, "BRAVIKSIG", 9) == 0;
          }};
}

class RecordingSearch : public ClusterSearch {
 public:
  explicit RecordingSearch(std::vector<std::uint32_t>& examined) : examined_(examined) {}
  void examine(const std::uint8_t*, std::uint32_t, std::uint32_t markKey, std::uint64_t) override {
    // Keeps only the mark key, in call order, into the owner's `examined`.
    examined_.push_back(markKey);
  }

 private:
  std::vector<std::uint32_t>& examined_;
};

}  // namespace

FakeSignatureSearch::FakeSignatureSearch() { setSignatureSearch(this); }
// Clears the global search on destruction, so two instances alive at once would leave none
// installed after the first dies.
FakeSignatureSearch::~FakeSignatureSearch() { setSignatureSearch(nullptr); }

bool FakeSignatureSearch::buildSearchChecks(const std::vector<std::uint32_t>&, CheckList& checks) const {
  checks = {signatureCheck()};
  return true;
}

bool FakeSignatureSearch::buildChecksForExtension(const std::string& extension, CheckList& checks) const {
  checks.clear();
  // Other extensions succeed with an empty check list.
  if (extension == "dat") checks.push_back(signatureCheck());
  return true;
}

std::unique_ptr<ClusterSearch> FakeSignatureSearch::beginSearch(FsAnalyzer&, AnalysisContext&, TreeItem) const {
  return std::make_unique<RecordingSearch>(examined);
}

}  // namespace bravik::test
