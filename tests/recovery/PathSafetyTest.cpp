// Names from a damaged or hostile volume never make the writer create anything outside the
// output folder, nor names that leave a folder or hold control characters.
#include <gtest/gtest.h>

#include "tests/recovery/RecoveryTree.h"

namespace bravik::test {
namespace {

class PathSafetyTest : public RecoveryTree {
 protected:
  void SetUp() override {
    RecoveryTree::SetUp();
    std::filesystem::create_directories(out());
    root = folder(5, ".", true);
    // The root's files leave out "..", whose repaired name the folder ".." takes.
    for (const std::string& name : hostileNames()) {
      if (name != "..") file(*root, name, 1, true);
    }
    Ref<FolderItem> up = folder(6, "..", true, root.get());
    for (const std::string& name : hostileNames()) file(*up, name, 2, true);
    Ref<FolderItem> split = folder(7, "a/../../b", true, up.get());
    file(*split, "../../escape", 3, true);
    Ref<FolderItem> dot = folder(8, ".", true, split.get());
    file(*dot, "x", 4, true);
    Ref<FolderItem> control = folder(9, std::string("c\x01\n", 3), true, root.get());
    file(*control, "y", 5, true);
  }
  static std::vector<std::string> hostileNames() {
    return {"..",
            ".",
            "../../../etc/evil",
            "a/b",
            "/abs",
            "back\\slash",
            std::string("t\x07\x1b", 3),
            std::string(300, 'n'),
            std::string("\0z", 2)};
  }
  // Nothing beside the output folder in the test's folder, and nothing inside it with a dot
  // name or a control character.
  void expectContained() {
    std::set<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
      beside.insert(entry.path().filename().string());
    }
    EXPECT_EQ(beside, (std::set<std::string>{"out"}));
    for (const std::string& path : outputTree()) {
      for (const auto& part : std::filesystem::path(path)) {
        EXPECT_NE(part, "..") << path;
        EXPECT_NE(part, ".") << path;
        for (char c : part.string()) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << path;
      }
    }
    for (const std::string& path : analyser.written) {
      EXPECT_EQ(path.rfind(out().string() + "/", 0), 0u) << path;
    }
  }
  Ref<FolderItem> root;
};

TEST_F(PathSafetyTest, ReplacementCharacterRepairsEveryHostileName) {
  RecoveryOptions o = options();
  o.replacement = '_';
  auto j = job(o);
  j->selectTreeItems({itemOf(root)});
  EXPECT_EQ(j->run(), 0);
  expectContained();
  const std::set<std::string> written = outputTree();
  // The 300-byte names are cut to the output's longest name, not lost.
  EXPECT_TRUE(written.count(std::string(255, 'n')));
  EXPECT_TRUE(written.count("__/" + std::string(255, 'n')));
  EXPECT_TRUE(written.count("__/a_.._.._b/.._.._escape")) << ::testing::PrintToString(written);
  EXPECT_TRUE(written.count("__/__"));
  EXPECT_TRUE(written.count("__/a_.._.._b/_/x"));
  EXPECT_TRUE(written.count("a_b"));
  EXPECT_TRUE(written.count("c__/y"));
}

TEST_F(PathSafetyTest, PromptAnswersThatWouldEscapeAreRepairedToo) {
  NameRepair escape{"../../../evil", false, '_'};
  NameRepair separator{"x/../../y", false, '_'};
  for (int i = 0; i < 40; ++i) {
    prompts.repairAnswers.push_back({NameRepairAnswer::Use, i % 2 ? escape : separator});
  }
  auto j = job(options());
  j->selectTreeItems({itemOf(root)});
  j->run();
  EXPECT_FALSE(prompts.repairAsked.empty());
  expectContained();
}

TEST_F(PathSafetyTest, StructurePathsAndListEntriesAreContained) {
  RecoveryOptions o = options();
  o.replacement = '-';
  o.restoreStructure = true;
  Ref<FolderItem> split = folders.find(7);
  auto j = job(o);
  j->selectTreeItems({itemOf(split)});
  j->run();
  auto list = job(o);
  list->selectListEntries(itemOf(split), {{0, 0, "../../escape"}});
  list->run();
  expectContained();
  EXPECT_EQ(prompts.shown, std::vector<std::string>{});
  EXPECT_TRUE(outputTree().count("--/a-..-..-b/..-..-escape"));
}

}  // namespace
}  // namespace bravik::test
