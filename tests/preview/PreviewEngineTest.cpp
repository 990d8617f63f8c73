// The engine's rules without a display: a plug-in of test functions, hosts that record what
// they are told, and viewers without windows.
#include "preview/PreviewEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "preview/FocusWatch.h"

namespace bravik::preview {
namespace {

// --- A plug-in of test functions ---

struct FakePlugin {
  // Maps an extension to the viewer id and the kind that fakeSupported hands back.
  std::map<std::string, std::pair<std::int32_t, std::uint32_t>> types;
  // Every extension the engine asked about, in order, so tests can check the fallbacks.
  std::vector<std::string> asked;
  // Viewer ids passed to fakePreview; its size counts how often the plug-in was asked to preview.
  std::vector<std::int32_t> previewed;
  std::uint32_t failWith = 0;  // Preview fails with this error when non-zero
  // Live FakeViewer and TestSource objects; the fixture's destructor expects both back at zero, so
  // a viewer or source that outlives the engine fails the test.
  int viewersAlive = 0;
  int sourcesAlive = 0;
};
// The plug-in's exports are plain functions with no context pointer, so they reach the running
// test's state through this; the fixture sets it before binding and clears it after its checks.
FakePlugin* plugin = nullptr;

class FakeViewer : public peekplug::Viewer {
 public:
  // Takes the source over, so deleting the viewer is what frees the source.
  explicit FakeViewer(peekplug::Source* source) : source_(source) { ++plugin->viewersAlive; }
  ~FakeViewer() override { --plugin->viewersAlive; }
  bool create(void*, QWidget*, const peekplug::Rect&, peekplug::Source*, std::uint32_t, std::uint32_t*) override {
    return false;
  }
  QWidget* window() override { return nullptr; }
  void hide() override { hidden = true; }
  // Fills the buffer to size - 1 with 'd' and ends it with a terminator; 2000 characters exceed
  // kMaxInfo, so the engine's copy is cut.
  void description(char* buffer, std::uint32_t size) override {
    const std::string text(2000, 'd');  // longer than the engine keeps
    std::strncpy(buffer, text.c_str(), size - 1);
    buffer[size - 1] = '\0';
  }
  bool hidden = false;

 private:
  std::unique_ptr<peekplug::Source> source_;
};

// 0x400 lets the library bind; RefusesWithoutNameSourceOrPlugin shows that 0x3FF does not.
std::int32_t fakeVersion() { return 0x400; }
std::int32_t fakeSupported(const char* extension, std::uint32_t* kind) {
  plugin->asked.push_back(extension);
  const auto found = plugin->types.find(extension);
  *kind = found == plugin->types.end() ? 0 : found->second.second;
  // An extension missing from types gets kNoViewer and kind 0.
  return found == plugin->types.end() ? peekplug::kNoViewer : found->second.first;
}
peekplug::Viewer* fakePreview(std::int32_t id, void*, QWidget*, const peekplug::Rect*, peekplug::Source* source,
                              std::uint32_t* error) {
  plugin->previewed.push_back(id);
  // On failure the error goes out through `error` and no viewer takes the source, so the engine
  // has to delete it itself.
  if (plugin->failWith != 0) {
    *error = plugin->failWith;
    return nullptr;
  }
  return new FakeViewer(source);
}
void fakeFlags(std::uint32_t) {}

class TestSource : public peekplug::Source {
 public:
  explicit TestSource(std::string bytes) : bytes_(std::move(bytes)) { ++plugin->sourcesAlive; }
  ~TestSource() override { --plugin->sourcesAlive; }
  std::uint64_t size() const override { return bytes_.size(); }
  // Only the low offset is used; the high half is ignored. Example: "content" read at 4 for 10
  // bytes copies 3, and a read at 7 or beyond returns 0.
  std::uint32_t read(std::uint32_t low, std::uint32_t, std::uint32_t length, void* buffer) override {
    if (low >= bytes_.size()) return 0;
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(length, bytes_.size() - low));
    std::memcpy(buffer, bytes_.data() + low, count);
    return count;
  }
  std::uint32_t bytesPerSector() const override { return 512; }
  std::uint32_t bytesPerCluster() const override { return 4096; }

 private:
  std::string bytes_;
};

// Keeps the last title, info and state the engine gave, so tests can compare them with the
// engine's own values.
struct RecordingHost : PreviewHost {
  QWidget* viewerParent() override { return nullptr; }
  QRect viewerRect() const override { return QRect(0, 20, 300, 200); }
  void setTitle(const std::string& text) override { title = text; }
  void setInfo(const std::string& text) override { info = text; }
  void setState(std::uint32_t value) override { state = value; }
  std::string title, info;
  std::uint32_t state = 0;
};

struct RecordingWindow : MainWindowSink {
  // Blocking and queued messages are recorded alike.
  void send(const MainWindowMessage& message) override { post(message); }
  void post(const MainWindowMessage& message) override {
    // The engine's watch thread posts while the test thread calls taken(), so both hold the lock;
    // taken() hands back a copy.
    std::lock_guard hold(lock);
    // Only preview requests are kept, each as its show flag.
    if (const auto* item = std::get_if<MsgPreviewItem>(&message)) requests.push_back(item->show);
  }
  std::vector<bool> taken() {
    std::lock_guard hold(lock);
    return requests;
  }
  std::mutex lock;
  std::vector<bool> requests;
};

// Sixteen signature bytes whose last eight are zero, then text; isOleCompound accepts it, and
// setting a byte in the zero half makes it fail.
const std::string kOle = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0\0\0\0\0", 16) + "rest of the document";

class PreviewEngineTest : public ::testing::Test {
 protected:
  PreviewEngineTest() {
    plugin = &fake_;
    // doc has kOfficeKind, so its content is sniffed; unkwn is the extension asked when unknown
    // files are shown as text; rtf's id 5 is where RTF content under .doc goes.
    fake_.types = {{"txt", {0, 1}}, {"jpg", {2, 2}}, {"unkwn", {0, 1}}, {"doc", {1, peekplug::kOfficeKind}},
                   {"rtf", {5, 3}}};
    exports_.getDllVersion = fakeVersion;
    exports_.isSupportedFor = fakeSupported;
    exports_.preview = fakePreview;
    exports_.setViewFlags = fakeFlags;
    // exports_ is filled before the library is built from it; library_, gui_ and settings_ are
    // declared before engine_, so they are destroyed after it.
    library_ = std::make_unique<PeekplugLibrary>(exports_);
    engine_ = std::make_unique<PreviewEngine>(*library_, gui_, settings_);
    // Without a main window the engine takes its hosts but starts no watch thread.
    EXPECT_FALSE(engine_->start(nullptr, &docked_, &floating_));
  }
  ~PreviewEngineTest() override {
    // The engine goes first so its viewer and source are released before the counts are checked.
    engine_.reset();
    EXPECT_EQ(fake_.viewersAlive, 0);
    EXPECT_EQ(fake_.sourcesAlive, 0);
    plugin = nullptr;
  }
  bool show(const std::string& name, const std::string& bytes = "content") {
    // The engine takes ownership of the source.
    return engine_->preview(name, std::make_unique<TestSource>(bytes));
  }

  FakePlugin fake_;
  PeekplugLibrary::Exports exports_;
  std::unique_ptr<PeekplugLibrary> library_;
  GuiStateStore gui_;
  SettingsStore settings_;
  RecordingHost docked_, floating_;
  RecordingWindow window_;
  std::unique_ptr<PreviewEngine> engine_;
};

TEST_F(PreviewEngineTest, AsksThePluginByExtensionAndKeepsTheViewersDescription) {
  // Only the text after the last dot is asked, and the title keeps the whole name.
  EXPECT_TRUE(show("photo.JPG.jpg"));
  EXPECT_EQ(fake_.asked, std::vector<std::string>{"jpg"});
  EXPECT_EQ(fake_.previewed, std::vector<std::int32_t>{2});
  EXPECT_EQ(engine_->title(), "photo.JPG.jpg");
  // The 2000-character description is cut to kMaxInfo.
  EXPECT_EQ(engine_->info().size(), kMaxInfo);
  EXPECT_EQ(docked_.title, "photo.JPG.jpg");
  EXPECT_EQ(floating_.info, engine_->info());
  EXPECT_EQ(engine_->state(), 0u);
  // The next preview replaces the viewer.
  EXPECT_TRUE(show("notes.txt"));
  // One viewer alive means the engine destroyed the previous one when it made the next.
  EXPECT_EQ(fake_.viewersAlive, 1);
}

TEST_F(PreviewEngineTest, UnknownExtensionsAreShownAsTextOnlyWhenTheSettingSaysSo) {
  settings_.setBPreviewUnknownAsText(true);
  EXPECT_TRUE(show("archive.qqq"));
  // With the setting on, an extension with no viewer is asked again as unkwn, and its id 0 is
  // used.
  EXPECT_EQ(fake_.asked, (std::vector<std::string>{"qqq", "unkwn"}));
  EXPECT_EQ(fake_.previewed, std::vector<std::int32_t>{0});

  fake_.asked.clear();
  settings_.setBPreviewUnknownAsText(false);
  // With it off only the real extension is asked, and preview reports no viewer.
  EXPECT_FALSE(show("archive.qqq"));
  EXPECT_EQ(fake_.asked, std::vector<std::string>{"qqq"});
  // The host shows the no-preview text: a title, no viewer, state 0.
  EXPECT_EQ(docked_.title, "archive.qqq");
  EXPECT_EQ(docked_.state, 0u);
  EXPECT_EQ(engine_->viewer(), nullptr);
  // A name without extension asks with an empty one.
  fake_.asked.clear();
  EXPECT_FALSE(show("README"));
  EXPECT_EQ(fake_.asked, std::vector<std::string>{""});
}

TEST_F(PreviewEngineTest, OfficeKindsAreSniffedForOleAndRtf) {
  int officeViewers = 0;
  // The maker counts its calls and returns no viewer, so an OLE document ends without a preview.
  engine_->setOfficeViewerMaker([&](PreviewEngine&) -> std::unique_ptr<peekplug::Viewer> {
    ++officeViewers;
    return nullptr;  // no office viewer in this build of the test
  });
  // An RTF document saved under an office extension goes to the plug-in's RTF viewer.
  EXPECT_TRUE(show("letter.doc", "{\\rtf1\\ansi text}"));
  // doc is asked first; on RTF content the engine also asks rtf and uses its id 5 instead of doc's
  // 1.
  EXPECT_EQ(fake_.asked, (std::vector<std::string>{"doc", "rtf"}));
  EXPECT_EQ(fake_.previewed.back(), 5);
  // Upper-case RTF content reaches the RTF viewer as well, though isRtf below rejects mixed case.
  EXPECT_TRUE(show("upper.doc", "{\\RTF1 text}"));
  EXPECT_EQ(fake_.previewed.back(), 5);
  // An OLE compound file goes to the office viewer, never to the plug-in.
  const std::size_t previews = fake_.previewed.size();
  // OLE content goes to the maker only: previewed keeps its size, so the plug-in was not called.
  EXPECT_FALSE(show("report.doc", kOle));
  EXPECT_EQ(officeViewers, 1);
  EXPECT_EQ(fake_.previewed.size(), previews);
  // Anything else keeps the extension's own viewer.
  EXPECT_TRUE(show("other.doc", "plain bytes"));
  EXPECT_EQ(fake_.previewed.back(), 1);
  // Without an RTF viewer, an RTF .doc has no preview.
  fake_.types.erase("rtf");
  // With rtf removed, RTF content under .doc gets no viewer and does not fall back to doc's own id
  // 1.
  EXPECT_FALSE(show("letter.doc", "{\\rtf1 text}"));
  EXPECT_EQ(engine_->state(), 0u);
}

TEST_F(PreviewEngineTest, ASignatureIsOleOnlyWithItsZeroWord) {
  EXPECT_TRUE(isOleCompound(reinterpret_cast<const unsigned char*>(kOle.data()), 16));
  std::string notZero = kOle;
  // Byte 9 lies in the zero half.
  notZero[9] = 1;
  EXPECT_FALSE(isOleCompound(reinterpret_cast<const unsigned char*>(notZero.data()), 16));
  // Eleven bytes are too few to hold the signature.
  EXPECT_FALSE(isOleCompound(reinterpret_cast<const unsigned char*>(kOle.data()), 11));
  EXPECT_TRUE(isRtf(reinterpret_cast<const unsigned char*>("{\\rtf1"), 6));
  EXPECT_FALSE(isRtf(reinterpret_cast<const unsigned char*>("{\\Rtf1"), 6));
  // Fewer bytes than the marker needs is not RTF.
  EXPECT_FALSE(isRtf(reinterpret_cast<const unsigned char*>("{\\r"), 3));
  EXPECT_EQ(extensionOf("a.b.txt"), "txt");
  // A dot in the folder part is no extension.
  EXPECT_EQ(extensionOf("dir.d/file"), "");
  EXPECT_EQ(extensionOf("trailing."), "");
}

TEST_F(PreviewEngineTest, AFailedViewerLeavesItsErrorAsTheStateAndCloseClearsIt) {
  // Non-zero, so fakePreview fails with this code.
  fake_.failWith = 0x8000FFFF;
  EXPECT_FALSE(show("photo.jpg"));
  // The failure code becomes the engine's state and reaches both hosts, not only the current one.
  EXPECT_EQ(engine_->state(), 0x8000FFFFu);
  EXPECT_EQ(docked_.state, 0x8000FFFFu);
  EXPECT_EQ(floating_.state, 0x8000FFFFu);
  EXPECT_EQ(fake_.sourcesAlive, 0);  // the engine deleted the source it kept
  // close resets the state and empties the hosts' title and info.
  engine_->close();
  EXPECT_EQ(engine_->state(), 0u);
  EXPECT_EQ(docked_.title, "");
  EXPECT_EQ(docked_.info, "");
}

TEST_F(PreviewEngineTest, RefusesWithoutNameSourceOrPlugin) {
  EXPECT_FALSE(show(""));
  EXPECT_FALSE(engine_->preview("a.txt", nullptr));
  PeekplugLibrary::Exports old = exports_;
  // One below the fake's 0x400, so the library does not bind.
  old.getDllVersion = [] { return 0x3FF; };
  PeekplugLibrary wrongVersion(old);
  EXPECT_FALSE(wrongVersion.bound());
  std::uint32_t kind = 7;
  // An unbound library answers kNoViewer without calling the plug-in, as the empty asked list
  // below confirms.
  EXPECT_EQ(wrongVersion.isSupportedFor("txt", kind), peekplug::kNoViewer);
  PreviewEngine unbound(wrongVersion, gui_, settings_);
  EXPECT_FALSE(unbound.preview("a.txt", std::make_unique<TestSource>("x")));
  EXPECT_TRUE(fake_.asked.empty());
  // A library that is not there binds nothing.
  PeekplugLibrary missing(std::string("libno-such-preview-plugin.so"));
  EXPECT_FALSE(missing.bound());
  // Its version reads as 0.
  EXPECT_EQ(missing.version(), 0);
}

TEST_F(PreviewEngineTest, SwitchingHostsAndHidingFollowTheSettings) {
  gui_.setBPreviewOutside(false);
  gui_.setBPreviewVisible(true);
  // settingsChanged reads the outside and visible flags from gui_ and picks the host from them.
  engine_->settingsChanged();
  EXPECT_EQ(engine_->currentHost(), &docked_);
  ASSERT_TRUE(show("notes.txt"));
  auto* viewer = static_cast<FakeViewer*>(engine_->viewer());
  gui_.setBPreviewOutside(true);
  engine_->settingsChanged();
  EXPECT_EQ(engine_->currentHost(), &floating_);
  // The same viewer moves; nothing is read again.
  EXPECT_EQ(engine_->viewer(), viewer);
  EXPECT_EQ(fake_.previewed.size(), 1u);
  gui_.setBPreviewVisible(false);
  engine_->settingsChanged();
  // The test reads the viewer after hiding, so it relies on the engine keeping it alive.
  EXPECT_TRUE(viewer->hidden);
  EXPECT_FALSE(engine_->visible());
}

TEST(FocusWatch, AsksOnceTheFocusHasSettledAndNeverWhileHidden) {
  // poll takes the focused row, 0 for none, whether the preview is visible and whether a refresh
  // was asked; it returns true to show, false to close, or nothing.
  FocusWatch watch;
  EXPECT_EQ(watch.poll(0, true, false), std::nullopt);  // nothing focused at the start
  // The focus moves over rows: every change starts over.
  for (std::uint64_t row = 1; row <= 5; ++row) EXPECT_EQ(watch.poll(row, true, false), std::nullopt);
  // sleepMs reads 300 while the focus keeps changing and 100 after the first repeat.
  EXPECT_EQ(watch.sleepMs(), 300);
  EXPECT_EQ(watch.poll(5, true, false), std::nullopt);  // confirmed once
  EXPECT_EQ(watch.sleepMs(), 100);
  // The third poll of one row, the second with no change, asks to show it.
  EXPECT_EQ(watch.poll(5, true, false), std::optional<bool>(true));
  EXPECT_EQ(watch.poll(5, true, false), std::nullopt);  // asked once only
  // Leaving the file rows closes the preview as long after.
  EXPECT_EQ(watch.poll(0, true, false), std::nullopt);
  EXPECT_EQ(watch.poll(0, true, false), std::nullopt);
  // Closing takes the same three polls as showing.
  EXPECT_EQ(watch.poll(0, true, false), std::optional<bool>(false));
  // While hidden nothing is asked for; once shown the settled item is.
  EXPECT_EQ(watch.poll(7, false, false), std::nullopt);
  EXPECT_EQ(watch.poll(7, false, false), std::nullopt);
  EXPECT_EQ(watch.poll(7, false, false), std::nullopt);
  // Row 7 settled while hidden, so the first visible poll asks for it.
  EXPECT_EQ(watch.poll(7, true, false), std::optional<bool>(true));
  // A refresh asks again for the item shown, only while visible.
  EXPECT_EQ(watch.poll(7, false, true), std::nullopt);
  EXPECT_EQ(watch.poll(7, true, true), std::optional<bool>(true));
}

TEST_F(PreviewEngineTest, ThreadsWatchThreadAsksForTheLastFocusedItemOnly) {
  // A fresh engine, since the fixture's was started without a window and runs no watch thread;
  // assigning it destroys the old one.
  engine_ = std::make_unique<PreviewEngine>(*library_, gui_, settings_);
  ASSERT_TRUE(engine_->start(&window_, &docked_, &floating_));
  ASSERT_TRUE(engine_->watching());
  // Twenty rows 20 ms apart keep the focus moving, so none of them settles.
  for (std::uint64_t row = 1; row <= 20; ++row) {
    engine_->setFocusedItem(row);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The wait is far longer than settling needs, so exactly one show request, for the last row, is
  // expected.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(window_.taken(), std::vector<bool>{true});
  engine_->setFocusedItem(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(window_.taken(), (std::vector<bool>{true, false}));
  // A refresh brings one more show request with no change of focus.
  engine_->requestRefresh();
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(window_.taken(), (std::vector<bool>{true, false, true}));
}

}  // namespace
}  // namespace bravik::preview
