// PDF and text documents: the samples are sized to their length, PDF through its end mark and
// the texts through the text scan; what ends each scan and the caps of both.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/sigprobe/Samples.h"

namespace sigprobe::test {
namespace {

using namespace std::string_literals;

constexpr std::int32_t kRtf = 0x13;
constexpr std::int32_t kPdf = 0x28;
constexpr std::int32_t kHtml = 0x2B;
constexpr std::int32_t kXml = 0x3B;
constexpr std::int32_t kMailbox = 0x3C;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }
Bytes joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}
std::uint64_t lastEndOfFile(const Bytes& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  return text.rfind("%%EOF");
}

// ---- Samples ----

struct SampleCase {
  const char* name;
  std::int32_t type;
};

const SampleCase kSamples[] = {
    {"document-pdf", kPdf}, {"document-rtf", kRtf},         {"document-html", kHtml},
    {"document-xml", kXml}, {"document-mailbox", kMailbox},
};

class DocumentSample : public ::testing::TestWithParam<SampleCase> {};

// The texts end at the first byte that is not text: their noise starts with one. Random bytes
// after a PDF end it at its end mark, as they hold control bytes and no keyword.
TEST_P(DocumentSample, IsSizedToItsLengthWhateverFollows) {
  const Bytes bytes = sample(GetParam().name);
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(check(GetParam().type, bytes));
  const Outcome outcome = process(GetParam().type, bytes);
  ASSERT_TRUE(outcome.found);
  EXPECT_EQ(outcome.size, bytes.size());
  EXPECT_EQ(outcome.sectors,
            (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, (bytes.size() - 1) / 512}}));
  const Bytes noise = GetParam().type == kPdf ? withNoise({}, 5000) : withNoise({0x00}, 5000);
  const Outcome noisy = process(GetParam().type, joined(bytes, noise));
  ASSERT_TRUE(noisy.found);
  EXPECT_EQ(noisy.size, bytes.size());
}

// A cut text is the text up to the cut; a cut PDF ends at its last end mark before the cut.
TEST_P(DocumentSample, CutFileEndsAtTheCut) {
  const Bytes bytes = sample(GetParam().name);
  ASSERT_FALSE(bytes.empty());
  const std::size_t keep = bytes.size() / 2;
  const Outcome cut = process(GetParam().type, truncated(bytes, keep));
  ASSERT_TRUE(cut.found);
  if (GetParam().type == kPdf) {
    EXPECT_LE(cut.size, keep);
    EXPECT_GT(cut.size, 0u);
  } else {
    EXPECT_EQ(cut.size, keep);
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, DocumentSample, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<SampleCase>& param) {
                           std::string name = param.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(DocumentCheck, NeedsItsOpeningAndMinimumLength) {
  struct Case {
    std::int32_t type;
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {kPdf, "%PDF-1.7", true},
      {kPdf, "%PDF-", true},
      {kPdf, "%PDF", false},
      {kPdf, "%PDF 1.7", false},
      {kRtf, "{\\rtf", true},
      {kRtf, "{\\rt", false},
      {kRtf, "{\\RTF1", false},
      {kHtml, "<html>    ", true},
      {kHtml, "<html>   ", false},  // 9 bytes
      {kHtml, "\r\n \t<HTML><body>", true},
      {kHtml, "<!DocType html>", true},
      {kHtml, "<!doctypehtml>", false},
      {kHtml, "<html lang=en>", false},
      {kHtml, "\xEF\xBB\xBF<html>    ", false},
      {kXml, "<?XML version", true},
      {kXml, std::string(20, '\0') + "<?xml version", true},
      {kXml, "  <SCHEMA xmlns", true},
      {kXml, "<schema>  ", false},
      {kXml, "<?xm      ", false},
      {kMailbox, "From ", true},
      {kMailbox, "From", false},
      {kMailbox, "from someone", false},
      {kMailbox, " From someone", false},
  };
  for (const Case& c : cases) {
    std::uint32_t offset = 1;
    EXPECT_EQ(check(c.type, bytesOf(c.text), 4096, &offset), c.accepted) << c.type << " " << c.text;
    EXPECT_EQ(offset, 0u);
  }
}

// ---- PDF ----

const std::string kPdfHead = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
const std::string kObject = "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
const std::string kTail =
    "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 1 >>\nstartxref\n9\n%%EOF\n";

TEST(DocumentPdf, ControlBytesEndItAfterItsLastEndOfFileMark) {
  const Bytes pdf = sample("document-pdf");
  ASSERT_FALSE(pdf.empty());
  // An update appended in place: the second end-of-file mark is the end.
  const Bytes updated = joined(pdf, bytesOf(kObject + kTail));
  for (const Bytes& base : {pdf, updated}) {
    for (int control = 0x00; control <= 0x1F; ++control) {
      if (control >= 0x09 && control <= 0x0D) continue;
      // A keyword after the control byte would move the end mark, were it read.
      const Bytes bytes =
          joined(joined(base, Bytes{static_cast<std::uint8_t>(control)}), bytesOf("trailer\n"));
      const Outcome outcome = process(kPdf, bytes);
      ASSERT_TRUE(outcome.found) << control;
      EXPECT_EQ(outcome.size, lastEndOfFile(base) + 6) << control;
    }
  }
}

TEST(DocumentPdf, EndMarkFollowsTheKeywords) {
  struct Case {
    const char* what;
    std::string text;
    std::uint64_t size;
  };
  const std::string body = kPdfHead + kObject;
  const std::string full = body + kTail;
  const std::string binaryStream =
      kPdfHead +
      "2 0 obj\n<< /Length 6 >>\nstream\n\x01\x02\x00\x1F\x0E\x08\nendstream\nendobj\n"s + kTail;
  const Case cases[] = {
      {"complete", full, full.size()},
      {"end-of-file mark in any case, with more letters", body + "%%eofX\n", body.size() + 6},
      {"end-of-file mark without its line end", full.substr(0, full.size() - 1), full.size()},
      {"end-of-file mark before CR LF", full.substr(0, full.size() - 1) + "\r\n", full.size()},
      {"control bytes inside an object", binaryStream, binaryStream.size()},
      {"cut inside an object", body + "2 0 obj\n<< /Length 99 >>\nstream\nabc", body.size() + 4},
      {"cut after the trailer keyword", body + "xref\n0 1\ntrailer\n<< /Si",
       body.size() + std::string("xref\n0 1\n").size()},
      // Not after "%%EOF": the file ends where the look for the next token began.
      {"control byte after an object", body + "abc de\n" + std::string(1, '\0'), body.size() + 3},
      {"control byte after the trailer", body + "trailer\n<< /Size 1 >>" + std::string(1, '\x01'),
       body.size() + std::string("trailer\n<< /Size").size()},
      // "%%EOF" was the last keyword: tokens after it do not move the end.
      {"word after the end-of-file mark", full + "junk " + std::string(1, '\x02'), full.size()},
      {"stray end of object", kPdfHead + "endobj\n" + std::string(1, '\0'), kPdfHead.size() + 6},
  };
  for (const Case& c : cases) {
    const Outcome outcome = process(kPdf, bytesOf(c.text));
    ASSERT_TRUE(outcome.found) << c.what;
    EXPECT_EQ(outcome.size, c.size) << c.what;
  }
}

// More than 10 MB past the end mark the scan gives up and takes 1 MB past the mark.
TEST(DocumentPdf, LongStretchWithoutKeywordsAddsOneMegabyte) {
  const std::string head = kPdfHead + "1 0 obj\n<< /Length 99999999 >>\nstream\n";
  Bytes bytes = bytesOf(head);
  bytes.resize(head.size() + 0xA00000 + 8192, 0x00);
  const Outcome outcome = process(kPdf, bytes);
  ASSERT_TRUE(outcome.found);
  EXPECT_EQ(outcome.size, kPdfHead.size() + 4 + 0x100000);  // from "obj"
}

// ---- Text scan ----

Bytes textOf(std::size_t length, const std::string& opening) {
  Bytes bytes = bytesOf(opening);
  for (std::size_t i = bytes.size(); i < length; ++i)
    bytes.push_back(i % 64 == 63 ? '\n' : static_cast<std::uint8_t>('a' + i % 26));
  return bytes;
}

TEST(DocumentText, ScanIsCapped) {
  struct Case {
    std::int32_t type;
    const char* opening;
    std::size_t length;
    std::uint64_t size;
  };
  const Case cases[] = {
      {kHtml, "<html>", 300 * 1024, 204800}, {kHtml, "<html>", 204800, 204800},
      {kHtml, "<html>", 204799, 204799},     {kXml, "<?xml", 8192, 8192},
      {kMailbox, "From ", 204801, 204800},   {kRtf, "{\\rtf1", 500 * 1024, 409600},
      {kRtf, "{\\rtf1", 409599, 409599},     {kRtf, "{\\rtf1", 4096, 4096},
  };
  for (const Case& c : cases) {
    const Outcome outcome = process(c.type, textOf(c.length, c.opening));
    ASSERT_TRUE(outcome.found) << c.type << " " << c.length;
    EXPECT_EQ(outcome.size, c.size) << c.type << " " << c.length;
  }
}

TEST(DocumentText, TextEndsAtTheFirstOtherByte) {
  const Bytes text = textOf(5000, "<html>\t\r\n\x7F\x80\xFF");
  for (int c = 0; c < 32; ++c) {
    const bool isText = c == '\t' || c == '\n' || c == '\r';
    const Bytes bytes = joined(text, Bytes{static_cast<std::uint8_t>(c), 'a', 'b'});
    EXPECT_EQ(process(kHtml, bytes).size, isText ? bytes.size() : text.size()) << c;
  }
  EXPECT_FALSE(process(kHtml, Bytes{0x00, 'a'}).found);
}

// "\bin" with up to three digits and a space announces binary bytes that the RTF scan passes over
// unread; other text scans read them.
TEST(DocumentText, RtfPassesOverBinaryRuns) {
  const std::string binary("\x00\x01\x02\x1F\xFF\x00\x00\x00", 8);
  const auto rtf = [&binary](std::size_t before, const std::string& control) {
    Bytes bytes = textOf(before, "{\\rtf1 ");
    return joined(joined(bytes, bytesOf(control + binary)), bytesOf("}\r\n}"));
  };
  struct Case {
    const char* what;
    Bytes bytes;
    std::int32_t type;
    std::uint64_t size;
  };
  const Bytes eight = rtf(100, "\\bin8 ");
  const Bytes wordAcrossBlocks = rtf(4093, "\\bin8 ");
  const Bytes runAcrossBlocks = rtf(4086, "\\bin8 ");
  const Bytes longer = rtf(100, "\\bin08 ");
  const Bytes fourDigits = rtf(100, "\\bin0008 ");
  const Bytes noSpace = rtf(100, "\\bin8");
  const Bytes shorter = rtf(100, "\\bin3 ");
  const Case cases[] = {
      {"run of 8", eight, kRtf, eight.size()},
      {"control word across two blocks", wordAcrossBlocks, kRtf, wordAcrossBlocks.size()},
      {"run across two blocks", runAcrossBlocks, kRtf, runAcrossBlocks.size()},
      {"count with a leading zero", longer, kRtf, longer.size()},
      {"four digits", fourDigits, kRtf, 100 + 9 + 0},
      {"no space", noSpace, kRtf, 100 + 5 + 0},
      {"run shorter than the binary", shorter, kRtf, 100 + 6 + 3},
      {"not followed in HTML", joined(bytesOf("<html>"), eight), kHtml, 6 + 100 + 6},
  };
  for (const Case& c : cases) {
    const Outcome outcome = process(c.type, c.bytes);
    ASSERT_TRUE(outcome.found) << c.what;
    EXPECT_EQ(outcome.size, c.size) << c.what;
  }
}

}  // namespace
}  // namespace sigprobe::test
