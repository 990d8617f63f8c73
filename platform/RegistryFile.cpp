/*
 * Reads and writes the registry tree as line-oriented text. parseRegistryText walks lines with
 * LineReader, keeping the key named by the last good section header as the target for value lines.
 * Hex values can pull continuation lines from the same reader, rewinding when the next line turns
 * out not to be bytes. formatRegistryText walks the tree depth-first, writing a header for each
 * key. Values are written as quoted strings, dword numbers or hex lists wrapped near column 76, in
 * the forms the parser reads back.
 */
#include "platform/RegistryFile.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace bravik::platform {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::size_t kWrapColumn = 76;

// Only spaces and tabs are trimmed; a trailing CR is already removed by LineReader.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 1 to `maxDigits` hex digits and nothing else.
bool parseHexNumber(std::string_view s, std::size_t maxDigits, std::uint32_t& out) {
  // At most 8 digits, so the shifts never lose bits of the 32-bit result. Example: "1f" gives 31,
  // and "1g" fails.
  if (s.empty() || s.size() > maxDigits) return false;
  std::uint32_t v = 0;
  for (const char c : s) {
    const int d = hexDigit(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  out = v;
  return true;
}

class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {
    // Three fixed leading bytes are skipped once, at the start of the text only.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
  }
  bool next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // After the last line, pos_ can pass the end by one, and next then returns false. A text
    // ending in a newline yields no extra empty line.
    pos_ = end + 1;
    return true;
  }
  std::size_t position() const { return pos_; }
  // Takes a position from position(), letting parseHexData un-read a line it only looked at.
  void rewind(std::size_t pos) { pos_ = pos; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Reads a quoted text at the start of `s`; `s` is left after the closing quote.
bool parseQuoted(std::string_view& s, std::string& out) {
  if (s.empty() || s.front() != '"') return false;
  out.clear();
  for (std::size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return true;
    }
    if (c == '\\') {
      if (++i == s.size()) return false;
      c = s[i];
    }
    out.push_back(c);
  }
  return false;
}

// One line's part of a byte list: comma-separated bytes, a trailing comma allowed.
bool parseByteList(std::string_view s, std::vector<std::uint8_t>& out) {
  s = trim(s);
  while (!s.empty()) {
    const std::size_t comma = s.find(',');
    // Example: " 0a, ff ," gives 0a and ff, then the empty remainder ends the loop. "0a,,ff" fails
    // on the empty token between the commas. An empty string succeeds with no bytes.
    const std::string_view token = trim(s.substr(0, comma));
    std::uint32_t byte = 0;
    if (!parseHexNumber(token, 2, byte)) return false;
    out.push_back(static_cast<std::uint8_t>(byte));
    if (comma == std::string_view::npos) break;
    s = trim(s.substr(comma + 1));
  }
  return true;
}

// The bytes of a hex value, following continuation lines. A continuation line that is not a
// byte list is left unread (it is probably the next section) and the value is refused.
bool parseHexData(std::string_view rest, LineReader& lines, std::vector<std::uint8_t>& out) {
  for (;;) {
    rest = trim(rest);
    // A trailing backslash marks a continuation and is removed before the bytes are parsed.
    const bool continues = !rest.empty() && rest.back() == '\\';
    if (continues) rest.remove_suffix(1);
    if (!parseByteList(rest, out)) return false;
    if (!continues) return true;
    const std::size_t before = lines.position();
    if (!lines.next(rest)) return true;  // cut off at the end of the text: keep what was read
    // The next line is first parsed into a throwaway vector only to decide whether it belongs to
    // the value. On success the loop parses the same line again into out. On refusal, bytes
    // already appended stay in out, but the caller returns false, so the value is never set.
    std::vector<std::uint8_t> probe;
    std::string_view trial = trim(rest);
    if (!trial.empty() && trial.back() == '\\') trial.remove_suffix(1);
    if (!parseByteList(trial, probe)) {
      lines.rewind(before);
      return false;
    }
  }
}

bool parseData(std::string_view data, LineReader& lines, RegistryValue& value) {
  if (!data.empty() && data.front() == '"') {
    std::string text;
    // Anything other than spaces or tabs after the closing quote refuses the line.
    if (!parseQuoted(data, text) || !trim(data).empty()) return false;
    value.type = kRegSz;
    value.data.assign(text.begin(), text.end());
    // Stored with a terminating zero, which quotable requires before writing the value back in
    // quotes.
    value.data.push_back(0);
    return true;
  }
  if (data.substr(0, 6) == "dword:") {
    std::uint32_t v = 0;
    if (!parseHexNumber(trim(data.substr(6)), 8, v)) return false;
    value.type = kRegDword;
    // Stored little-endian. Example: dword:00000102 gives the bytes 02 01 00 00.
    value.data = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                  static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    return true;
  }
  if (data.substr(0, 4) == "hex:") {
    value.type = kRegBinary;
    return parseHexData(data.substr(4), lines, value.data);
  }
  if (data.substr(0, 4) == "hex(") {
    // The type is the hex number between "hex(" and "):". Example: hex(7): gives type 7.
    const std::size_t close = data.find("):");
    if (close == std::string_view::npos ||
        !parseHexNumber(data.substr(4, close - 4), 8, value.type))
      return false;
    return parseHexData(data.substr(close + 2), lines, value.data);
  }
  return false;
}

bool parseValueLine(std::string_view line, LineReader& lines, RegistryNode& key) {
  std::string name;
  // The caller guarantees a non-empty line starting with '"' or '@'. "@" leaves the name empty,
  // and appendValue writes an empty name back as "@".
  if (line.front() == '@') {
    line.remove_prefix(1);
  } else if (!parseQuoted(line, name) || !validValueName(name)) {
    return false;
  }
  line = trim(line);
  if (line.empty() || line.front() != '=') return false;
  RegistryValue value;
  if (!parseData(trim(line.substr(1)), lines, value)) return false;
  key.setValue(name, std::move(value));
  return true;
}

RegistryNode* parseSectionLine(std::string_view line, RegistryNode& root) {
  // A header whose path splits into no components gives null. Otherwise addChild creates or finds
  // each component, so a header repeating an existing key adds its values to that key.
  if (line.size() < 2 || line.back() != ']') return nullptr;
  const std::vector<std::string_view> components = splitKeyPath(line.substr(1, line.size() - 2));
  RegistryNode* node = components.empty() ? nullptr : &root;
  for (const std::string_view part : components) {
    bool created = false;
    node = &node->addChild(part, created);
  }
  return node;
}

void appendQuoted(std::string& out, std::string_view text) {
  out.push_back('"');
  for (const char c : text) {
    // Only quote and backslash are escaped, matching what parseQuoted undoes.
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

bool quotable(const RegistryValue& value) {
  const auto& d = value.data;
  // Only REG_SZ data ending in one zero, with no inner zero, CR or LF, fits on one quoted line.
  if (value.type != kRegSz || d.empty() || d.back() != 0) return false;
  for (std::size_t i = 0; i + 1 < d.size(); ++i)
    if (d[i] == 0 || d[i] == '\r' || d[i] == '\n') return false;
  return true;
}

void appendValue(std::string& out, const RegistryNode::NamedValue& named) {
  const std::size_t lineStart = out.size();
  if (named.name.empty())
    out.push_back('@');
  else
    appendQuoted(out, named.name);
  out.push_back('=');
  const RegistryValue& value = named.value;
  char buffer[24];
  if (quotable(value)) {
    // The size excludes the terminating zero, which parseData adds again on reading.
    appendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                       value.data.size() - 1));
  } else if (value.type == kRegDword && value.data.size() == 4) {
    // The top byte is widened to 32 bits before the 24-bit shift, so that shift is done unsigned.
    const std::uint32_t v = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                            (static_cast<std::uint32_t>(value.data[3]) << 24);
    std::snprintf(buffer, sizeof(buffer), "dword:%08x", v);
    out += buffer;
  } else {
    if (value.type == kRegBinary) {
      out += "hex:";
    } else {
      std::snprintf(buffer, sizeof(buffer), "hex(%x):", value.type);
      out += buffer;
    }
    // Counted from the line start, including the name and the prefix, so the first line wraps as
    // well.
    std::size_t column = out.size() - lineStart;
    for (std::size_t i = 0; i < value.data.size(); ++i) {
      std::snprintf(buffer, sizeof(buffer), "%02x", value.data[i]);
      out += buffer;
      column += 2;
      if (i + 1 == value.data.size()) break;
      out.push_back(',');
      ++column;
      // Checked only after a comma, so a line never ends mid-byte. After a break the column is 2
      // and each byte adds 3, so continuation lines carry 25 bytes (2 + 25 × 3 = 77).
      if (column >= kWrapColumn) {
        // Backslash, newline and a two-space indent; the parser trims the indent away.
        out += "\\\n  ";
        column = 2;
      }
    }
  }
  out.push_back('\n');
}

void appendKey(std::string& out, const RegistryNode& node, const std::string& path) {
  // Every key gets a header even without values, so empty keys survive a save and a load.
  out += '[' + path + "]\n";
  for (const auto& entry : node.values()) appendValue(out, entry.second);
  out.push_back('\n');
  // Children follow the parent's values and blank line; each path joins names with backslashes.
  for (const auto& entry : node.children())
    appendKey(out, *entry.second, path + '\\' + entry.second->name());
}

}  // namespace

std::size_t parseRegistryText(std::string_view text, RegistryNode& root) {
  LineReader lines(text);
  RegistryNode* current = nullptr;
  std::size_t skipped = 0;
  std::string_view raw;
  while (lines.next(raw)) {
    const std::string_view line = trim(raw);
    // Blank lines, comments and the header line are skipped without being counted.
    if (line.empty() || line.front() == ';' || line == kHeader) continue;
    if (line.front() == '[') {
      current = parseSectionLine(line, root);
      // A bad header sets the current key to null, so every value line up to the next good header
      // is counted as skipped.
      if (!current) ++skipped;
    } else if (!current || (line.front() != '"' && line.front() != '@') ||
               !parseValueLine(line, lines, *current)) {
      ++skipped;
    }
  }
  return skipped;
}

std::string formatRegistryText(const RegistryNode& root) {
  std::string out(kHeader);
  out += "\n\n";
  // The root gets no section of its own; each top-level child starts a path.
  for (const auto& entry : root.children()) appendKey(out, *entry.second, entry.second->name());
  return out;
}

}  // namespace bravik::platform
