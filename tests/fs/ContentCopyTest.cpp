// The copy loop of recovery on scripted pieces: what it writes, where it cuts, holes and the
// size set at the end, and that a stopped or failed copy leaves no file.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include "fs/ContentCopy.h"
#include "fs/RecoveryControl.h"
#include "services/ResourceLibrary.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

using Kind = ContentPiece::Kind;

// One scripted piece: bytes (`text`), a hole of `length` bytes, the end or a failure.
struct Step {
  Kind kind;
  std::string text;
  std::uint64_t length = 0;
};
Step bytes(std::string text) { return {Kind::Bytes, std::move(text)}; }
Step hole(std::uint64_t length) { return {Kind::Hole, {}, length}; }
const Step kEnd{Kind::End, {}};
const Step kFailed{Kind::Failed, {}};

struct Case {
  const char* what;
  std::vector<Step> steps;
  std::uint64_t size;
  int stopAfter;  // pieces handed out before the stop request comes; -1: none
  bool recovered;
  std::string content;  // of the recovered file
  std::size_t asked;    // pieces asked for
};

TEST(ContentCopy, WritesWhatThePiecesHoldAndRemovesWhatDoesNotComplete) {
  const std::string zeros(3, '\0');
  const Case cases[] = {
      {"whole content", {bytes("abc"), bytes("de")}, 5, -1, true, "abcde", 2},
      {"a piece past the size is cut there", {bytes("abcdef"), bytes("x")}, 4, -1, true, "abcd", 1},
      {"content that ends early gives a shorter file", {bytes("ab"), kEnd}, 5, -1, true, "ab", 2},
      {"holes inside and at the end", {bytes("a"), hole(3), bytes("b"), hole(3)}, 8, -1, true,
       "a" + zeros + "b" + zeros, 4},
      {"a hole at the end cut at the size", {bytes("ab"), hole(100)}, 5, -1, true, "ab" + zeros, 2},
      {"nothing to copy", {}, 0, -1, true, "", 0},
      {"stop once the content is written", {bytes("abc")}, 3, 1, true, "abc", 1},
      {"stop after the first piece", {bytes("abc"), bytes("de")}, 5, 1, false, "", 1},
      {"stop after a hole", {hole(2), bytes("de")}, 4, 1, false, "", 1},
      {"a failed piece", {bytes("abc"), kFailed}, 5, -1, false, "", 2},
      {"an empty piece", {bytes("abc"), bytes("")}, 5, -1, false, "", 2},
      {"an empty hole", {hole(0)}, 5, -1, false, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string path = (dir / "out").string();
    test::writeFile(path, {'o', 'l', 'd', '!', '!', '!', '!', '!', '!'});
    std::atomic<bool> stop{false};
    RecoveryControl job{&stop, nullptr};
    std::size_t asked = 0;
    auto next = [&]() {
      if (asked == c.steps.size()) ADD_FAILURE() << "asked past the script";
      const Step& step = asked < c.steps.size() ? c.steps[asked] : kFailed;
      if (static_cast<int>(++asked) == c.stopAfter) stop = true;
      if (step.kind == Kind::Bytes)
        return ContentPiece::data(reinterpret_cast<const std::uint8_t*>(step.text.data()), step.text.size());
      return ContentPiece{step.kind, nullptr, step.length};
    };
    EXPECT_EQ(copyContent(next, c.size, path, &job, nullptr), c.recovered);
    EXPECT_EQ(asked, c.asked);
    if (!c.recovered) {
      EXPECT_FALSE(std::filesystem::exists(path)) << "no partial file is left";
      continue;
    }
    const std::vector<std::uint8_t> written = test::readFile(path);
    EXPECT_EQ(std::string(written.begin(), written.end()), c.content);
  }
}

TEST(ContentCopy, AFileThatCannotBeCreatedIsNamedInTheReport) {
  ASSERT_TRUE(resources().load());
  test::TempDir dir;
  const std::string path = (dir / "missing" / "out").string();
  OperationReport report;
  EXPECT_FALSE(copyContent([] { return ContentPiece::end(); }, 1, path, nullptr, &report,
                           ReportLineKind::Warning));
  // A warning line that names the path, then the system's reason.
  EXPECT_EQ(report.problemCount(), 2) << report.text();
  OperationReport warning;
  warning.add(ReportLineKind::Warning, path);
  const std::vector<std::string> lines = report.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind(warning.lines()[0].substr(0, warning.lines()[0].size() - path.size()), 0), 0u)
      << lines[0];
  EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace bravik
