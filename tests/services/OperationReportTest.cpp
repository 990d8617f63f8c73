// The operation report: prefixes and counts, the 512-line cap, formatted and system-error lines,
// what is shown at the end of an operation, and adding from several threads.
#include "services/OperationReport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "platform/ErrorMapping.h"

namespace bravik {
namespace {

// Records the text of each message box and the last caption; it always answers Ok.
class RecordingPrompter : public Prompter {
 public:
  PromptAnswer messageBox(const std::string& text, const std::string& title, MessageIcon,
                          MessageButtons) override {
    shown.push_back(text);
    caption = title;
    return PromptAnswer::Ok;
  }
  std::vector<std::string> shown;
  std::string caption;
};

// Loads the resources, reads both prefixes and installs the recorder as the process-wide prompter;
// TearDown removes it, because the recorder is a member and is destroyed with the fixture.
class OperationReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(resources().load());
    errorPrefix = resourceText(TextId::ErrorPrefix);
    warningPrefix = resourceText(TextId::WarningPrefix);
    // With empty prefixes, the prefixed expectations below would pass without checking anything.
    ASSERT_FALSE(errorPrefix.empty());
    ASSERT_FALSE(warningPrefix.empty());
    setPrompter(&recorder);
  }
  void TearDown() override { setPrompter(nullptr); }

  std::string errorPrefix;
  std::string warningPrefix;
  RecordingPrompter recorder;
};

// Plain lines get no prefix, while warnings and errors get theirs; count covers every line and
// problemCount only warnings and errors; text() joins lines with "\n" and adds no newline at the
// end.
TEST_F(OperationReportTest, KindsGetTheirPrefixesAndProblemsAreCounted) {
  OperationReport report;
  report.add(ReportLineKind::Plain, "Volume C:");
  report.add(ReportLineKind::Warning, "record 12 damaged");
  report.add(ReportLineKind::Error, "cluster 7 unreadable");
  EXPECT_EQ(report.count(), 3);
  EXPECT_EQ(report.problemCount(), 2);
  EXPECT_EQ(report.lines(),
            (std::vector<std::string>{"Volume C:", warningPrefix + "record 12 damaged",
                                      errorPrefix + "cluster 7 unreadable"}));
  EXPECT_EQ(report.text(), "Volume C:\n" + warningPrefix + "record 12 damaged\n" + errorPrefix +
                               "cluster 7 unreadable");
}

TEST_F(OperationReportTest, KeepsAtMost512LinesTheLastBeingAnEllipsis) {
  OperationReport report;
  for (int i = 1; i <= 600; ++i) report.addFormat(ReportLineKind::Error, "line %d", {i});
  EXPECT_EQ(report.count(), 600);
  EXPECT_EQ(report.problemCount(), 600);
  const std::vector<std::string> lines = report.lines();
  ASSERT_EQ(lines.size(), 512u);
  EXPECT_EQ(lines[510], errorPrefix + "line 511");
  EXPECT_EQ(lines[511], "...");

  // A plain line past the cap is counted but never a problem.
  report.add(ReportLineKind::Plain, "late");
  EXPECT_EQ(report.count(), 601);
  EXPECT_EQ(report.problemCount(), 600);
  EXPECT_EQ(report.lines().size(), 512u);
}

// addResource adds no newline, while the ...Line forms add one; for system errors, 0 adds no line
// (7 calls but 6 lines), 70000 becomes "code=0x11170" and 0x85670A01 is written in lower-case hex,
// while 5 gets the platform's text; that leaves 5 problems.
TEST_F(OperationReportTest, FormattedResourceAndSystemErrorLines) {
  OperationReport report;
  report.addResource(ReportLineKind::Warning, 61269, {123456789012ull});
  report.addResourceLine(ReportLineKind::Error, 61245, {0x85670A02u});
  report.addFormatLine(ReportLineKind::Plain, "%s: %d files", {"Found", 3});
  report.addSystemError(0);
  report.addSystemError(70000);
  report.addSystemError(0x85670A01u);
  report.addSystemError(5);
  EXPECT_EQ(report.lines(),
            (std::vector<std::string>{
                warningPrefix + "Unreadable sectors in cluster 123456789012.",
                errorPrefix + "Disk access error (code 0x85670A02).\n",
                "Found: 3 files\n",
                errorPrefix + "code=0x11170\n",
                errorPrefix + "code=0x85670a01\n",
                errorPrefix + platform::systemErrorText(5),
            }));
  EXPECT_EQ(report.count(), 6);
  EXPECT_EQ(report.problemCount(), 5);
}

// show() displays nothing for a report without problems, but it empties the report in both cases;
// the shown text ends each line with "\n", unlike text(), and the caption is resource text 61217.
TEST_F(OperationReportTest, ShowsOnlyReportsWithProblemsAndAlwaysEmptiesThem) {
  OperationReport report;
  report.add(ReportLineKind::Plain, "nothing wrong");
  report.show();
  EXPECT_TRUE(recorder.shown.empty());
  EXPECT_EQ(report.count(), 0);
  EXPECT_TRUE(report.lines().empty());

  report.add(ReportLineKind::Plain, "Volume D:");
  report.add(ReportLineKind::Warning, "bad record");
  report.show();
  ASSERT_EQ(recorder.shown.size(), 1u);
  EXPECT_EQ(recorder.shown[0], "Volume D:\n" + warningPrefix + "bad record\n");
  EXPECT_EQ(recorder.caption, resourceText(61217));
  EXPECT_EQ(report.count(), 0);
  EXPECT_EQ(report.problemCount(), 0);
  EXPECT_TRUE(report.lines().empty());
}

// Each line is 1000 characters plus a newline, so the 17 kept lines come to 17017 characters; the
// test expects nothing after the 17th, not even the error line that makes the report shown.
TEST_F(OperationReportTest, ShownTextEndsAtTheLineThatPassesTheLengthLimit) {
  OperationReport report;
  for (char c = 'a'; c < 'a' + 20; ++c) report.add(ReportLineKind::Plain, std::string(1000, c));
  report.add(ReportLineKind::Error, "");  // a problem, so that the report is shown
  std::string expected;
  for (char c = 'a'; c < 'a' + 17; ++c) expected += std::string(1000, c) + "\n";
  EXPECT_EQ(report.shownText(), expected);
  report.show();
  ASSERT_EQ(recorder.shown.size(), 1u);
  EXPECT_EQ(recorder.shown[0], expected);
}

// Four threads each add 250 lines, 1000 in all; odd i gives a warning, so there are 500 problems;
// the kept lines are capped at 512, and each one except the ellipsis must be a formatted "t/i".
TEST_F(OperationReportTest, LinesFromSeveralThreadsAreAllCounted) {
  OperationReport report;
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&report, t] {
      for (int i = 0; i < 250; ++i)
        report.addFormat(i % 2 ? ReportLineKind::Warning : ReportLineKind::Plain, "%d/%d", {t, i});
    });
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(report.count(), 1000);
  EXPECT_EQ(report.problemCount(), 500);
  const std::vector<std::string> lines = report.lines();
  ASSERT_EQ(lines.size(), 512u);
  EXPECT_EQ(lines.back(), "...");
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    EXPECT_TRUE(lines[i].find('/') != std::string::npos) << lines[i];
}

}  // namespace
}  // namespace bravik
