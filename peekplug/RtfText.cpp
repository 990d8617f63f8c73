/*
 * Converts RTF to a small HTML subset in one pass. run walks the bytes, pushing a copy of the
 * current Style at each '{' and restoring it at the matching '}'. controlWord applies control
 * words to the style or emits characters. emit writes escaped UTF-8 text inside span runs, and a
 * run changes only when bold, italic or underline change. Text in skipped destinations and in "\*"
 * groups is dropped. Conversion stops at the output limit, at nesting deeper than 512, or at a '}'
 * with no open group.
 */
#include "peekplug/RtfText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace peekplug {

namespace {

// Input nested deeper than this ends the conversion, so the style stack cannot grow without bound.
constexpr std::size_t kMaxDepth = 512;

// Windows-1252 0x80-0x9F; other bytes are Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Destinations whose content is not text of the document.
constexpr std::array<std::string_view, 22> kSkippedDestinations = {
    "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "footer",
    "headerl", "headerr", "headerf", "footerl", "footerr", "footerf", "listtable",
    "listoverridetable", "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata", "datastore"};

struct Style {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool skip = false;
  int unicodeSkip = 1;  // \ucN: characters that stand in for each \uN
  // The defaulted equality is what openRun uses to decide whether the open span still fits.
  bool operator==(const Style&) const = default;
};

class Converter {
 public:
  Converter(std::string_view in, std::size_t maxOutput) : in_(in), max_(maxOutput) {}

  std::string run() {
    std::vector<Style> stack;
    Style style;
    // The limit is checked once per input byte, so the output can exceed max_ by the last
    // character plus its span tag.
    while (pos_ < in_.size() && out_.size() < max_) {
      const char c = in_[pos_++];
      if (c == '{') {
        if (stack.size() >= kMaxDepth) break;
        // The outer style is saved so that the closing '}' undoes any skip or formatting set
        // inside the group.
        stack.push_back(style);
        // "{\*\name": an optional destination this converter does not know.
        if (in_.substr(pos_, 2) == "\\*") style.skip = true;
      } else if (c == '}') {
        // A '}' with no open group ends the conversion.
        if (stack.empty()) break;
        style = stack.back();
        stack.pop_back();
      } else if (c == '\\') {
        controlWord(style);
      } else if (c == '\r' || c == '\n') {
        // Line ends in RTF source are not text.
      } else {
        character(style, static_cast<unsigned char>(c));
      }
    }
    closeRun();
    return out_;
  }

 private:
  void controlWord(Style& style) {
    if (pos_ >= in_.size()) return;
    const char first = in_[pos_];
    // A control symbol is one non-letter after the backslash: an escaped brace or backslash, a hex
    // byte, a non-breaking space, or an escaped line end as a break.
    if (!isLetter(first)) {
      ++pos_;
      if (first == '\'') {
        hexCharacter(style);
      } else if (first == '\\' || first == '{' || first == '}') {
        character(style, static_cast<unsigned char>(first));
      } else if (first == '~') {
        emit(style, u'\u00A0');
      } else if (first == '\n' || first == '\r') {
        emitBreak(style, "<br>");
      }
      return;
    }
    const std::size_t start = pos_;
    while (pos_ < in_.size() && isLetter(in_[pos_]) && pos_ - start < 32) ++pos_;
    // Words longer than 32 letters are cut there, and the remaining letters are read as ordinary
    // text.
    const std::string_view word = in_.substr(start, pos_ - start);
    bool hasValue = false;
    long value = 0;
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    for (int digits = 0; pos_ < in_.size() && isDigit(in_[pos_]) && digits < 10; ++digits) {
      value = value * 10 + (in_[pos_++] - '0');
      hasValue = true;
    }
    if (negative) value = -value;
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word

    for (const std::string_view skipped : kSkippedDestinations)
      if (word == skipped) style.skip = true;
    // A toggle is on with no parameter or a nonzero one: "\b" and "\b1" set bold, "\b0" clears it.
    const bool on = !hasValue || value != 0;
    if (word == "par" || word == "line" || word == "sect" || word == "page") emitBreak(style, "<br>");
    else if (word == "tab") emit(style, u'\t');
    else if (word == "b") style.bold = on;
    else if (word == "i") style.italic = on;
    else if (word == "ul") style.underline = on;
    else if (word == "ulnone") style.underline = false;
    else if (word == "plain") style.bold = style.italic = style.underline = false;
    else if (word == "uc" && hasValue && value >= 0 && value < 16) style.unicodeSkip = static_cast<int>(value);
    else if (word == "u" && hasValue) unicode(style, value);
    else if (word == "emdash") emit(style, u'\u2014');
    else if (word == "endash") emit(style, u'\u2013');
    else if (word == "bullet") emit(style, u'\u2022');
    else if (word == "lquote") emit(style, u'\u2018');
    else if (word == "rquote") emit(style, u'\u2019');
    else if (word == "ldblquote") emit(style, u'\u201C');
    else if (word == "rdblquote") emit(style, u'\u201D');
    else if (word == "bin" && hasValue && value > 0) {
      // Binary data inside a destination: stepped over whole.
      const auto length = static_cast<std::size_t>(value);
      // "\binN" steps over N raw bytes, clamped to the end of the input.
      pos_ = length > in_.size() - pos_ ? in_.size() : pos_ + length;
    }
  }

  void unicode(const Style& style, long value) {
    if (value < 0) value += 65536;
    emit(style, static_cast<char32_t>(value & 0xFFFF));
    // The stand-in characters that follow are dropped: plain characters or \'hh each.
    for (int i = 0; i < style.unicodeSkip && pos_ < in_.size(); ++i) {
      if (in_[pos_] == '\\' && pos_ + 1 < in_.size() && in_[pos_ + 1] == '\'') pos_ = std::min(in_.size(), pos_ + 4);
      else if (in_[pos_] == '{' || in_[pos_] == '}' || in_[pos_] == '\\') break;
      else ++pos_;
    }
  }

  void hexCharacter(const Style& style) {
    // A "\'" truncated at the end of the input consumes the rest of it.
    if (pos_ + 2 > in_.size()) {
      pos_ = in_.size();
      return;
    }
    const int high = hexValue(in_[pos_]);
    const int low = hexValue(in_[pos_ + 1]);
    pos_ += 2;
    // An invalid hex digit drops both characters without emitting anything.
    if (high < 0 || low < 0) return;
    character(style, static_cast<unsigned char>(high * 16 + low));
  }

  void character(const Style& style, unsigned char byte) {
    // Bytes 0x80-0x9F go through the Windows-1252 table; every other byte maps to the same code
    // point, so "\'e9" gives U+00E9.
    if (byte >= 0x80 && byte < 0xA0) emit(style, kCp1252High[byte - 0x80]);
    else emit(style, byte);
  }

  void emit(const Style& style, char32_t ch) {
    if (style.skip) return;
    // Control characters other than tab are dropped; tab becomes an em space, since HTML would
    // collapse it.
    if (ch < 0x20 && ch != u'\t') return;
    openRun(style);
    switch (ch) {
      case '<': out_ += "&lt;"; return;
      case '>': out_ += "&gt;"; return;
      case '&': out_ += "&amp;"; return;
      case '\t': out_ += "&emsp;"; return;
      default: break;
    }
    if (ch >= 0xD800 && ch < 0xE000) ch = 0xFFFD;  // a lone surrogate
    appendUtf8(ch);
  }

  void emitBreak(const Style& style, const char* html) {
    if (style.skip) return;
    // A break closes the current span, so spans never enclose a <br>; the next character opens a
    // new one.
    closeRun();
    out_ += html;
  }

  void openRun(const Style& style) {
    Style shown = style;
    // unicodeSkip does not change appearance, so it is normalised before comparing with the open
    // run.
    shown.unicodeSkip = 1;
    if (runOpen_ && run_ == shown) return;
    closeRun();
    // Plain text gets no span at all.
    if (!shown.bold && !shown.italic && !shown.underline) return;
    out_ += "<span style=\"";
    if (shown.bold) out_ += "font-weight:bold;";
    if (shown.italic) out_ += "font-style:italic;";
    if (shown.underline) out_ += "text-decoration:underline;";
    out_ += "\">";
    run_ = shown;
    runOpen_ = true;
  }

  void closeRun() {
    if (runOpen_) out_ += "</span>";
    runOpen_ = false;
  }

  // Two- and three-byte forms are enough: the callers never pass a value above 0xFFFF.
  void appendUtf8(char32_t ch) {
    if (ch < 0x80) {
      out_ += static_cast<char>(ch);
    } else if (ch < 0x800) {
      out_ += static_cast<char>(0xC0 | (ch >> 6));
      out_ += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
      out_ += static_cast<char>(0xE0 | (ch >> 12));
      out_ += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      out_ += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }

  static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  static int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::string_view in_;
  std::size_t max_;
  std::size_t pos_ = 0;
  std::string out_;
  Style run_;
  bool runOpen_ = false;
};

}  // namespace

std::string rtfToHtml(std::string_view rtf, std::size_t maxOutput) { return Converter(rtf, maxOutput).run(); }

}  // namespace peekplug
