// libsigprobe.so as a host binds it: by name, through its eight exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "sigprobe/MemoryScan.h"
#include "sigprobe/SigProbe.h"

namespace sigprobe {
namespace {

// The library loaded from the build's program folder, as the programs load it.
class BoundLibrary {
 public:
  // Opening with RTLD_NOW resolves every reference when the library loads, so a library that
  // cannot be fully linked fails here rather than at a later call, and RTLD_LOCAL keeps its
  // symbols out of the global scope. When dlopen fails, every export pointer stays null, bound()
  // answers false and each test's SetUp fails with dlerror()'s text.
  BoundLibrary() {
    handle_ = dlopen(BRAVIK_BIN_DIR "/libsigprobe.so", RTLD_NOW | RTLD_LOCAL);
    if (!handle_) return;
    // Each export is looked up by its plain C name; a name that is not found leaves only its own
    // pointer null, which bound() then reports.
    version = bind<GetDllVersionFn>("GetDllVersion");
    supTypes = bind<GetSupTypesFn>("GetSupTypes");
    typesTree = bind<GetTypesTreeFn>("GetTypesTree");
    folderInfo = bind<GetFolderInfoByIDFn>("GetFolderInfoByID");
    isEnabled = bind<IsEnabledFn>("IsEnabled");
    processors = bind<GetProcessorsFn>("GetProcessors");
    release = bind<ReleaseProcessorsFn>("ReleaseProcessors");
    searchFile = bind<SearchFileFn>("SearchFile");
  }
  // The handle is closed only if the open succeeded; after this the eight pointers point into
  // unloaded code and must not be called.
  ~BoundLibrary() {
    if (handle_) dlclose(handle_);
  }
  // Copying is deleted so that no two objects dlclose the same handle.
  BoundLibrary(const BoundLibrary&) = delete;
  BoundLibrary& operator=(const BoundLibrary&) = delete;

  // True only when all eight lookups succeeded, which the fixture asserts before each test.
  bool bound() const {
    return version && supTypes && typesTree && folderInfo && isEnabled && processors && release &&
           searchFile;
  }
  // The type ids GetProcessors answers for `extension`, its array given back.
  std::vector<std::int32_t> typesFor(const char* extension) const {
    // Starting from null means that if the export leaves the pointer untouched, the vector below
    // comes out empty whatever count says.
    std::int32_t* ids = nullptr;
    const std::int32_t count = processors(extension, &ids);
    // With ids null the range is empty even for a non-zero count; with ids set, count entries are
    // copied, e.g. "doc" gives two ids, 0x12 and 0x13.
    std::vector<std::int32_t> result(ids, ids + (ids ? count : 0));
    // The ids are copied out before the array goes back to the library, and release is called with
    // null as well when nothing was found.
    release(ids);
    return result;
  }

  // Public so the tests call the exports directly; each stays null until the constructor binds it.
  GetDllVersionFn version = nullptr;
  GetSupTypesFn supTypes = nullptr;
  GetTypesTreeFn typesTree = nullptr;
  GetFolderInfoByIDFn folderInfo = nullptr;
  IsEnabledFn isEnabled = nullptr;
  GetProcessorsFn processors = nullptr;
  ReleaseProcessorsFn release = nullptr;
  SearchFileFn searchFile = nullptr;

 private:
  template <typename F>
  F bind(const char* name) {
    // dlsym returns a void pointer, which POSIX lets be cast to a function pointer type; a name
    // that is not found gives null.
    return reinterpret_cast<F>(dlsym(handle_, name));
  }
  void* handle_ = nullptr;
};

// The library is loaded once for the whole suite and shared through the static pointer; each
// test's SetUp checks the binding first, so a failed load shows as a failure of every test instead
// of a call through a null pointer.
class SigprobeLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { library_ = new BoundLibrary; }
  static void TearDownTestSuite() {
    delete library_;
    library_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(library_->bound()) << dlerror(); }
  static BoundLibrary* library_;
};
BoundLibrary* SigprobeLibrary::library_ = nullptr;

// 62 type rows against 61 tree links: the one type with no link is 0x2A, as the tree test checks.
TEST_F(SigprobeLibrary, AnswersItsVersionAndTableSizes) {
  EXPECT_EQ(library_->version(), 0x302u);
  TypeInfo* types = nullptr;
  TreeLink* links = nullptr;
  EXPECT_EQ(library_->supTypes(&types), 62);
  EXPECT_EQ(library_->typesTree(&links), 61);
  ASSERT_NE(types, nullptr);
  ASSERT_NE(links, nullptr);
  // The tables are the library's own and stay where they are.
  TypeInfo* again = nullptr;
  // A second call hands back the same pointer, so the table is not rebuilt per call and the host
  // has nothing to free.
  library_->supTypes(&again);
  EXPECT_EQ(again, types);
}

// The type table's order, names and flags, as the found files' names and the partition search
// rely on them.
TEST_F(SigprobeLibrary, TypeTableKeepsItsOrderNamesAndFlags) {
  struct Row {
    std::int32_t id;
    const char* typeName;
    const char* firstExtension;
    int flag;
  };
  // Rows are in the table's own order, not in id order: 0x11 sits between 0x04 and 0x03, 0x2A has
  // no type name, and some first extensions repeat ("dir" for 0x30 and 0x31, "mdb" for 0x38 and
  // 0x39). The flag is 1 only for AVI, WAV, ZIP, RAR and PDF.
  const Row expected[] = {
      {0x00, "ImageJPEG.jpg", "jpg", 0},       {0x01, "ImageGIF.gif", "gif", 0},
      {0x02, "ImageBMP.bmp", "bmp", 0},        {0x04, "ImageTIFF.tif", "tif", 0},
      {0x11, "CorelDraw.cdr", "cdr", 0},       {0x03, "ImagePNG.png", "png", 0},
      {0x05, "ImagePSD.psd", "psd", 0},        {0x06, "ImageCanon.crw", "crw", 0},
      {0x07, "ImageDNG.dng", "dng", 0},        {0x08, "ImageNikon.nef", "nef", 0},
      {0x09, "ImageCanon.cr2", "cr2", 0},      {0x0A, "ImageMinolta.mrw", "mrw", 0},
      {0x0B, "ImageKodak.dcr", "dcr", 0},      {0x0C, "ImagePentax.pef", "pef", 0},
      {0x0D, "ImageSony.srf", "srf", 0},       {0x0E, "ImageOlympus.orf", "orf", 0},
      {0x0F, "ImageFuji.raf", "raf", 0},       {0x10, "ImageSigma.x3f", "x3f", 0},
      {0x12, "WordDoc.doc", "doc", 0},         {0x13, "RTFDoc.rtf", "rtf", 0},
      {0x14, "ExcelDoc.xls", "xls", 0},        {0x15, "ProjectDoc.mpp", "mpp", 0},
      {0x16, "PPointDoc.ppt", "ppt", 0},       {0x17, "AudioMP3.mp3", "mp3", 0},
      {0x18, "VideoAVI.avi", "avi", 1},        {0x19, "AudioWAV.wav", "wav", 1},
      {0x1A, "AudioAAC.m4a", "m4a", 0},        {0x1C, "MovieQT.mov", "mov", 0},
      {0x1D, "Midi.rmi", "rmi", 0},            {0x1E, "AudioAIFF.aiff", "aif", 0},
      {0x1B, "VideoMPEG4.mp4", "mp4", 0},      {0x1F, "Video.asf", "asf", 0},
      {0x20, "Audio.wma", "wma", 0},           {0x21, "Audio.wmv", "wmv", 0},
      {0x22, "Video.mpg", "mpg", 0},           {0x23, "Executable.exe", "exe", 0},
      {0x24, "DLL.dll", "dll", 0},             {0x25, "ArchiveZIP.zip", "zip", 1},
      {0x26, "ArchiveRAR.rar", "rar", 1},      {0x27, "ArchiveCAB.cab", "cab", 0},
      {0x28, "AdobePDF.pdf", "pdf", 1},        {0x2A, nullptr, "wri", 0},
      {0x2B, "HTML.html", "htm", 0},           {0x3B, "XML.xml", "xml", 0},
      {0x2C, "Outlook.pst", "pst", 0},         {0x2D, "Outlook.ost", "ost", 0},
      {0x3C, "Eudora.mbx", "mbx", 0},          {0x2E, "AutoCAD.dwg", "dwg", 0},
      {0x2F, "AutoCAD.dxf", "dxf", 0},         {0x30, "Macromedia.dir", "dir", 0},
      {0x31, "Macromedia.dcr", "dir", 0},      {0x32, "Macromedia.cst", "cst", 0},
      {0x33, "Macromedia.cct", "cct", 0},      {0x34, "Flash.swf", "swf", 0},
      {0x35, "AdobeAEP.aep", "aep", 0},        {0x36, "FamilyTree.ftw", "ftw", 0},
      {0x37, "CADLink.cdl", "cdl", 0},         {0x3A, "NtBackup.bkf", "bkf", 0},
      {0x3E, "TrueTypefont.ttf", "ttf", 0},    {0x38, "AccessDB.mdb", "mdb", 0},
      {0x39, "Money.mny", "mdb", 0},           {0x3D, "DiscImage.iso", "iso", 0},
  };
  TypeInfo* types = nullptr;
  // The count must match the 62 rows here before the loop indexes the table with them.
  ASSERT_EQ(library_->supTypes(&types), static_cast<std::int32_t>(std::size(expected)));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    // Labels any failure in this iteration with the row's type id.
    SCOPED_TRACE(expected[i].id);
    const TypeInfo& t = types[i];
    EXPECT_EQ(t.typeId, expected[i].id);
    EXPECT_STREQ(t.typeName, expected[i].typeName);
    ASSERT_NE(t.extensions, nullptr);
    EXPECT_STREQ(t.extensions[0].text, expected[i].firstExtension);
    // The stored length counts the terminating NUL: "jpg" has length 4.
    EXPECT_EQ(t.extensions[0].length, std::strlen(expected[i].firstExtension) + 1);
    EXPECT_EQ(t.partitionSearch, expected[i].flag);
    EXPECT_NE(t.check, nullptr);
    // Every row has a check, and exactly the 0x2A row has no processor.
    EXPECT_EQ(t.processor == nullptr, t.typeId == 0x2A);
    // Display names are texts once the table has been handed out.
    EXPECT_GT(t.displayName.stringId, 0xFFFFu);
  }
}

// types[61] is the last row, 0x3D. Folder ids are kFolderIdBase plus an index, and index 11 is the
// last folder, since FolderLookupRefusesWhatIsNoFolder finds nothing at 12.
TEST_F(SigprobeLibrary, DisplayNamesComeFromTheResourceLibrary) {
  TypeInfo* types = nullptr;
  library_->supTypes(&types);
  EXPECT_STREQ(types[0].displayName.text, "JPEG image");
  EXPECT_STREQ(types[61].displayName.text, "Disc image (ISO)");
  const FolderInfo* images = library_->folderInfo(kFolderIdBase + 0);
  ASSERT_NE(images, nullptr);
  EXPECT_STREQ(images->displayName.text, "Images");
  EXPECT_STREQ(images->iconExtension, ".jpg");
  const FolderInfo* discs = library_->folderInfo(kFolderIdBase + 11);
  ASSERT_NE(discs, nullptr);
  EXPECT_STREQ(discs->displayName.text, "Disc Images");
  EXPECT_STREQ(discs->iconExtension, ".iso");
}

// Every type but 0x2A sits in exactly one folder, and every folder the links name exists.
TEST_F(SigprobeLibrary, TreeLinksPlaceEveryNamedTypeInOneFolder) {
  TypeInfo* types = nullptr;
  TreeLink* links = nullptr;
  const std::int32_t typeCount = library_->supTypes(&types);
  const std::int32_t linkCount = library_->typesTree(&links);
  // A multiset keeps duplicates, so a type linked into two folders shows a count of 2 below.
  std::multiset<std::int32_t> linked;
  for (std::int32_t i = 0; i < linkCount; ++i) {
    linked.insert(links[i].memberId);
    // Each link must name a folder that folderInfo resolves.
    EXPECT_NE(library_->folderInfo(links[i].folderId), nullptr) << std::hex << links[i].folderId;
  }
  // With 61 links and 61 types other than 0x2A, a count of exactly one for each of them also means
  // no link names anything outside the type table.
  for (std::int32_t i = 0; i < typeCount; ++i)
    EXPECT_EQ(linked.count(types[i].typeId), types[i].typeId == 0x2A ? 0u : 1u)
        << std::hex << types[i].typeId;
  // The display order of the links: images first, then camera raws, disc images last.
  EXPECT_EQ(links[0].folderId, kFolderIdBase + 0);
  // The tenth link opens the camera raw folder with 0x06, the first raw row of the table, and the
  // last link holds 0x3D in the last folder.
  EXPECT_EQ(links[9].folderId, kFolderIdBase + 5);
  EXPECT_EQ(links[9].memberId, 0x06);
  EXPECT_EQ(links[60].folderId, kFolderIdBase + 11);
  EXPECT_EQ(links[60].memberId, 0x3D);
}

// 0x00 and 0x3D are type ids, not folder ids, and kFolderIdBase + 12 is one past the last folder.
TEST_F(SigprobeLibrary, FolderLookupRefusesWhatIsNoFolder) {
  EXPECT_EQ(library_->folderInfo(0x00), nullptr);     // a type id
  EXPECT_EQ(library_->folderInfo(0x3D), nullptr);
  EXPECT_EQ(library_->folderInfo(kFolderIdBase + 12), nullptr);
}

// Whole extensions, any case; every type that lists the extension, in table order.
TEST_F(SigprobeLibrary, ProcessorsAreFoundByWholeExtension) {
  struct Case {
    const char* extension;
    std::vector<std::int32_t> types;
  };
  // "jpeg" finds 0x00 though its first extension is "jpg", so a row's later extensions are
  // searched too; "jp" and "jpgx" find nothing, so neither a prefix nor a longer text matches.
  // Several ids come back in table order: "wri" gives 0x13 before 0x2A, and "DCR" matches the
  // Kodak row and both Macromedia rows.
  const Case cases[] = {
      {"JPG", {0x00}},        {"jpeg", {0x00}},       {"jp", {}},
      {"jpgx", {}},           {"", {}},               {"doc", {0x12, 0x13}},
      {"mdb", {0x38, 0x39}},  {"wri", {0x13, 0x2A}},  {"xls", {0x14, 0x3B}},
      {"DCR", {0x0B, 0x30, 0x31}},                    {"Tiff", {0x04}},
  };
  // Vectors compare element by element, so the order of the ids is checked as well.
  for (const Case& c : cases) EXPECT_EQ(library_->typesFor(c.extension), c.types) << c.extension;
  // The pointer is preset to a non-null value so the test sees processors write null for a null
  // extension.
  std::int32_t* ids = reinterpret_cast<std::int32_t*>(1);
  EXPECT_EQ(library_->processors(nullptr, &ids), 0);
  EXPECT_EQ(ids, nullptr);
  // Releasing null must be harmless; typesFor does it whenever nothing was found.
  library_->release(nullptr);
}

TEST_F(SigprobeLibrary, SearchFileRunsOnlyRealProcessors) {
  // Four bytes offered as type 0x2A, which has a check but no processor.
  const std::uint8_t wri[] = {0x31, 0xBE, 0, 0};
  MemoryScanReader reader(wri, sizeof wri);
  MemoryScanResult result(0x2A);
  EXPECT_FALSE(library_->searchFile(0x2A, &reader, &result));  // no processor
  // 0x40 lies above every id in the table, whose highest is 0x3E.
  EXPECT_FALSE(library_->searchFile(0x40, &reader, &result));  // no such type
  // A null reader or a null result makes the call fail.
  EXPECT_FALSE(library_->searchFile(0x00, nullptr, &result));
  EXPECT_FALSE(library_->searchFile(0x00, &reader, nullptr));
  EXPECT_TRUE(library_->isEnabled(0x00));
}

TEST_F(SigprobeLibrary, SearchFileSizesACandidateThroughTheReader) {
  // A 40-byte BMP followed by other bytes: 40 bytes, sector 0.
  std::vector<std::uint8_t> bytes(1024, 0x5A);
  // "BM", then the little-endian file size 40 in bytes 2 to 5 and the pixel data offset 26 in
  // bytes 10 to 13; the 0x5A filler after the header means the size has to come from the header,
  // not from where the data ends.
  const std::uint8_t header[14] = {'B', 'M', 40, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0};
  std::memcpy(bytes.data(), header, sizeof header);
  MemoryScanReader reader(bytes.data(), bytes.size());
  MemoryScanResult result(0x02);
  ASSERT_TRUE(library_->searchFile(0x02, &reader, &result));
  // Ranges are pairs of first and last 512-byte sector, so 40 bytes from offset 0 lie in sector 0
  // alone.
  EXPECT_EQ(result.size(), 40u);
  ASSERT_EQ(result.ranges().size(), 1u);
  EXPECT_EQ(result.ranges()[0], std::make_pair(std::uint64_t{0}, std::uint64_t{0}));
}

}  // namespace
}  // namespace sigprobe
