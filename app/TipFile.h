#pragma once
// Reader of the tips file "tips.txt" beside the program: one tip per line; blank lines and lines
// that start with a tab, a space or ";" are comments. The reader keeps the file open between
// tips so the tips dialog can step through them, and wraps to the start at the end of the file.
// Lines are read in pieces of at most kMaxTipLine characters; the rest of a longer line is read
// as a line of its own.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace bravik {

inline constexpr const char* kTipFileName = "tips.txt";
inline constexpr std::size_t kMaxTipLine = 999;

enum class TipResult {
  Tip,         // the next tip was read
  NoTip,       // a full pass over the file found no tip line
  SeekFailed,  // the file cannot be positioned (not a regular file)
};

class TipFile {
 public:
  // Opens `path` for reading; false when it cannot be opened.
  bool open(const std::string& path);
  bool isOpen() const { return file_ != nullptr; }
  // Moves to `position` (the stored dwTipFilePos). A position past the end is allowed: the next
  // read wraps to the start.
  bool seek(std::uint32_t position);
  // Reads the next tip from the current position into `tip`, without its line end. Reading
  // stops after one pass over the whole file, so a file without tips cannot keep it busy.
  TipResult next(std::string& tip);
  // The read position after the last tip, for dwTipFilePos (0 when closed).
  std::uint32_t position() const;

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace bravik
