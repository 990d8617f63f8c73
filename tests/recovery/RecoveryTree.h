#pragma once
// A found tree built by hand for recovery tests: a folder map, a headless tree, a prompter with
// scripted answers, and an analyser whose recoverFile writes the entry's location value as the
// file's content (or fails for the locations listed in `failing`).
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/HeadlessMainWindowSink.h"
#include "base/HeadlessTreeWindow.h"
#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "fs/FolderMap.h"
#include "fs/FolderTree.h"
#include "fs/TreeLock.h"
#include "platform/WriteOnlyFile.h"
#include "recovery/RecoveryJob.h"
#include "tests/support/Fixtures.h"
#include "tests/support/StubAnalyzer.h"

namespace bravik::test {

class ScriptedPrompter : public Prompter {
 public:
  PromptAnswer messageBox(const std::string& text, const std::string&, MessageIcon,
                          MessageButtons) override {
    shown.push_back(text);
    if (boxAnswers.empty()) return PromptAnswer::Ok;
    const PromptAnswer answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
  }
  FileExistsAnswer fileExists(const std::string& text) override {
    existsAsked.push_back(text);
    if (existsAnswers.empty()) return FileExistsAnswer::Skip;
    const FileExistsAnswer answer = existsAnswers.front();
    existsAnswers.pop_front();
    return answer;
  }
  NameRepairAnswer repairName(const std::string& foundName, NameRepair& result) override {
    repairAsked.push_back(foundName);
    if (repairAnswers.empty()) return NameRepairAnswer::Skip;
    const auto [answer, repair] = repairAnswers.front();
    repairAnswers.pop_front();
    result = repair;
    return answer;
  }

  std::vector<std::string> shown;
  std::deque<PromptAnswer> boxAnswers;
  std::vector<std::string> existsAsked;
  std::vector<std::string> repairAsked;
  std::deque<FileExistsAnswer> existsAnswers;
  std::deque<std::pair<NameRepairAnswer, NameRepair>> repairAnswers;
};

class WritingAnalyzer : public StubAnalyzer {
 public:
  WritingAnalyzer() : StubAnalyzer(1) {}
  bool recoverFile(const DataLocation& location, std::uint64_t, const std::string& outputPath, bool,
                   RecoveryControl*, OperationReport*) override {
    written.push_back(outputPath);
    if (failing.count(location.value())) return false;
    platform::WriteOnlyFile out;
    if (out.create(outputPath) != rc::Ok) return false;
    if (stopAfterWrite) stopAfterWrite->store(true);
    return out.write(std::to_string(location.value())) == rc::Ok;
  }
  std::vector<std::string> written;
  std::set<std::int64_t> failing;
  std::atomic<bool>* stopAfterWrite = nullptr;  // set after the next file is written
};

class RecoveryTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(resources().load());
    setPrompter(&prompts);  // the report is shown through the process-wide prompter
  }
  void TearDown() override { setPrompter(nullptr); }

  // A folder with an item: top level when `parent` is null.
  Ref<FolderItem> folder(std::uint32_t id, const std::string& name, bool deleted,
                         FolderItem* parent = nullptr) {
    Ref<FolderItem> f = makeRef<FolderItem>(id);
    f->setDeleted(deleted);
    folders.insert(id, f);
    const TreeContext context{&tree, &folders, nullptr, nullptr};
    if (parent) {
      addChild(context, *f, name, deleted, parent);
    } else {
      addTopLevel(context, *f, name, deleted);
    }
    return f;
  }
  // A file whose content will be its `value` in decimal.
  void file(FolderItem& f, const std::string& name, std::int64_t value, bool deleted,
            std::uint64_t modification = 0) {
    f.addFile(static_cast<std::uint32_t>(f.files().size()), DataLocation(AnalyserLocation0, value),
              name, 1, 0, modification, deleted);
  }

  RecoveryShared shared() {
    RecoveryShared s;
    s.stop = &stop;
    s.running = &running;
    s.mainWindow = &window;
    s.tree = &tree;
    s.folders = &folders;
    s.treeLock = &treeLock;
    s.prompter = &prompts;
    return s;
  }
  RecoveryOptions options(bool allFiles = false) {
    RecoveryOptions o;
    o.outputFolder = out().string();
    o.allFiles = allFiles;
    return o;
  }
  // A job whose analyser is `analyser` (kept by the test).
  std::unique_ptr<RecoveryJob> job(const RecoveryOptions& o) {
    return std::make_unique<RecoveryJob>(shared(), o, [this](OperationReport&) {
      auto a = std::make_unique<ForwardingAnalyzer>(analyser);
      return std::unique_ptr<FsAnalyzer>(std::move(a));
    });
  }
  std::filesystem::path out() const { return temp / "out"; }
  TreeItem itemOf(const Ref<FolderItem>& f) const { return f->boundItems().front(); }
  std::string content(const std::filesystem::path& p) const {
    const std::vector<std::uint8_t> bytes = readFile(p);
    return std::string(bytes.begin(), bytes.end());
  }
  // Every path below the output folder, relative to it.
  std::set<std::string> outputTree() const {
    std::set<std::string> paths;
    if (!std::filesystem::exists(out())) return paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out())) {
      paths.insert(std::filesystem::relative(entry.path(), out()).string());
    }
    return paths;
  }

  // Hands the calls to the test's analyser, so the job may own and delete its own.
  class ForwardingAnalyzer : public StubAnalyzer {
   public:
    explicit ForwardingAnalyzer(WritingAnalyzer& target) : StubAnalyzer(1), target_(target) {}
    bool recoverFile(const DataLocation& location, std::uint64_t size, const std::string& path,
                     bool streams, RecoveryControl* job, OperationReport* report) override {
      return target_.recoverFile(location, size, path, streams, job, report);
    }

   private:
    WritingAnalyzer& target_;
  };

  TempDir temp;
  FolderMap folders;
  HeadlessTreeWindow tree;
  TreeLock treeLock{false};
  HeadlessMainWindowSink window;
  ScriptedPrompter prompts;
  WritingAnalyzer analyser;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};
};

}  // namespace bravik::test
