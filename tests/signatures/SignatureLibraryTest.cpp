// The binding of libsigprobe.so as the program makes it: by name, from the folder beside the
// programs, refused when missing or of another version; its lookups and check lists.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "fs/FoundByTypeCollection.h"
#include "signatures/ProgramSignatureLibrary.h"
#include "signatures/SignatureLibrary.h"
#include "tests/signatures/ScanVolume.h"

namespace bravik {
namespace {

// Collects the type ids of `checks` in list order, so that a built list can be compared with an
// expected sequence of ids.
std::vector<std::uint32_t> idsOf(const CheckList& checks) {
  std::vector<std::uint32_t> ids;
  for (const QuickCheck& c : checks) ids.push_back(c.typeId);
  return ids;
}

TEST(SignatureLibrary, AnswersFromTheLibrarysTables) {
  SignatureLibrary library;
  ASSERT_TRUE(library.bind(BRAVIK_BIN_DIR "/libsigprobe.so"));
  EXPECT_TRUE(library.isBound());
  EXPECT_EQ(library.types().size(), 62u);
  EXPECT_EQ(library.typesTree().size(), 61u);
  EXPECT_STREQ(library.typeName(0x00), "ImageJPEG.jpg");
  EXPECT_STREQ(library.typeName(0x3D), "DiscImage.iso");
  EXPECT_EQ(library.typeName(0x2A), nullptr) << "recognised, never named";
  EXPECT_EQ(library.typeName(0x77), nullptr);
  // Display names are texts once the library loaded them (from the resource library beside it).
  EXPECT_NE(library.displayName(0x00), nullptr);
  // Group ids carry the top bit. 0x2A, which also has no name above, has no folder and answers -1.
  EXPECT_EQ(library.folderOf(0x00), 0x80000000);
  EXPECT_EQ(library.folderOf(0x3D), 0x8000000B);
  EXPECT_EQ(library.folderOf(0x2A), -1);
  ASSERT_NE(library.folderInfo(0x8000000B), nullptr);
  EXPECT_STREQ(library.folderInfo(0x8000000B)->iconExtension, ".iso");
  // 0x8000000C is one past the group of 0x3D. Both folderInfo and folderName answer null for it.
  EXPECT_EQ(library.folderInfo(0x8000000C), nullptr);
  EXPECT_NE(library.folderName(0x80000000), nullptr);
  EXPECT_EQ(library.folderName(0x8000000C), nullptr);
  EXPECT_TRUE(library.isEnabled(0x00));
}

TEST(SignatureLibrary, BuildsCheckListsInTheLibrarysOrder) {
  SignatureLibrary library;
  ASSERT_TRUE(library.bind(BRAVIK_BIN_DIR "/libsigprobe.so"));
  CheckList checks;
  // The first argument lists the types to leave out. The expected list is walked from the
  // library's own table in its order and keeps only the types with both a processor and a check.
  ASSERT_TRUE(library.buildSearchChecks({0x17, 0x01}, checks));
  std::vector<std::uint32_t> expected;
  for (const sigprobe::TypeInfo& t : library.types())
    if (t.processor && t.check && t.typeId != 0x17 && t.typeId != 0x01)
      expected.push_back(static_cast<std::uint32_t>(t.typeId));
  EXPECT_EQ(idsOf(checks), expected);
  EXPECT_EQ(checks.size(), 59u) << "all but the two excluded and the one without a processor";

  std::vector<std::uint32_t> everything;
  for (const sigprobe::TypeInfo& t : library.types()) everything.push_back(static_cast<std::uint32_t>(t.typeId));
  // Excluding every type still succeeds but leaves the list empty; the call also clears the 59
  // checks built before.
  EXPECT_TRUE(library.buildSearchChecks(everything, checks));
  EXPECT_TRUE(checks.empty());

  ASSERT_TRUE(library.buildPartitionChecks(checks));
  // The partition checks are a fixed subset, kept in table order.
  EXPECT_EQ(idsOf(checks), (std::vector<std::uint32_t>{0x18, 0x19, 0x25, 0x26, 0x28}));

  struct Case {
    const char* extension;
    std::vector<std::uint32_t> ids;
  } cases[] = {{"JPG", {0x00}}, {"rtf", {0x12, 0x13}}, {"wri", {0x13, 0x2A}}, {"nothing", {}}};
  for (const Case& c : cases) {
    EXPECT_TRUE(library.buildChecksForExtension(c.extension, checks)) << c.extension;
    EXPECT_EQ(idsOf(checks), c.ids) << c.extension;
  }

  // The checks run the library's functions: a JPEG start is accepted, zeros are not.
  ASSERT_TRUE(library.buildChecksForExtension("jpg", checks));
  const std::uint8_t jpeg[16] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};
  const std::uint8_t zeros[16] = {};
  // Preset to 99 so the assertion shows that a match overwrites it with the match's offset, here
  // 0.
  std::uint32_t startOffset = 99;
  EXPECT_EQ(detectNext(checks, -1, jpeg, sizeof jpeg, startOffset), 0x00);
  EXPECT_EQ(startOffset, 0u);
  EXPECT_EQ(detectNext(checks, -1, zeros, sizeof zeros, startOffset), -1);
}

TEST(SignatureLibrary, StaysUnboundWithoutTheLibraryOrWithAnotherVersion) {
  // WrongVersionLibrary.cpp builds this one; it exports only GetDllVersion, which answers 0x301.
  const std::string elsewhere = std::string(BRAVIK_BIN_DIR) + "/wrong-version/libsigprobe.so";
  // Made once, outside the loop, only to give beginSearch an analyser and a context.
  test::ScanVolume volume(test::patternedVolume(16));
  // A missing file and a library of another version must leave the same state: every lookup empty
  // and every build refused.
  for (const std::string& path : {std::string(BRAVIK_BIN_DIR) + "/no-such-folder/libsigprobe.so", elsewhere}) {
    SignatureLibrary library;
    EXPECT_FALSE(library.bind(path)) << path;
    EXPECT_FALSE(library.isBound()) << path;
    EXPECT_EQ(library.typeName(0x00), nullptr);
    EXPECT_EQ(library.folderOf(0x00), -1);
    EXPECT_EQ(library.folderInfo(0x80000000), nullptr);
    EXPECT_TRUE(library.types().empty());
    CheckList checks;
    EXPECT_FALSE(library.buildSearchChecks({}, checks));
    EXPECT_FALSE(library.buildPartitionChecks(checks));
    EXPECT_FALSE(library.buildChecksForExtension("jpg", checks));
    EXPECT_EQ(library.beginSearch(volume.analyser, volume.context, kTreeLast), nullptr);
  }
  SignatureLibrary library;
  // The refusal is ignored here, since only the version read before refusing matters.
  library.bind(elsewhere);
  EXPECT_EQ(library.version(), 0x301u);
  // With RTLD_NOLOAD, dlopen returns null only when the file is no longer resident, so a refused
  // bind must have closed its handle.
  EXPECT_EQ(dlopen(elsewhere.c_str(), RTLD_LAZY | RTLD_NOLOAD), nullptr) << "unloaded again";
}

TEST(SignatureLibrary, SearchesOnlyForTheTypesNotExcluded) {
  SignatureLibrary library;
  ASSERT_TRUE(library.bind(BRAVIK_BIN_DIR "/libsigprobe.so"));
  test::ScanVolume volume(test::patternedVolume(16));
  EXPECT_NE(library.beginSearch(volume.analyser, volume.context, kTreeLast), nullptr);
  AnalysisOptions options;
  // Excluding every id leaves nothing to search for, so beginSearch then returns null instead of a
  // search.
  for (const sigprobe::TypeInfo& t : library.types()) options.excludedTypes.push_back(static_cast<std::uint32_t>(t.typeId));
  volume.analyser.setOptions(options);
  EXPECT_EQ(library.beginSearch(volume.analyser, volume.context, kTreeLast), nullptr);
}

TEST(SignatureLibrary, TheProgramInstallsTheLibraryBesideIt) {
  // The program-wide instance that signatureSearch hands out; installing again must neither fail
  // nor replace it.
  ASSERT_TRUE(installSignatureLibrary());
  EXPECT_EQ(signatureSearch(), &programSignatureLibrary());
  EXPECT_TRUE(signatureSearch()->isBound());
  EXPECT_TRUE(installSignatureLibrary()) << "a second call keeps it";
  EXPECT_EQ(signatureSearch(), &programSignatureLibrary());
}

}  // namespace
}  // namespace bravik
