#include "app/TipFile.h"

#include <limits>

namespace bravik {

namespace {

// Blank lines (a carriage return starts a blank line written with CR LF) and comments.
bool isCommentStart(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ';'; }

}  // namespace

bool TipFile::open(const std::string& path) {
  file_.reset(std::fopen(path.c_str(), "rb"));
  return isOpen();
}

bool TipFile::seek(std::uint32_t position) {
  return isOpen() && std::fseek(file_.get(), static_cast<long>(position), SEEK_SET) == 0;
}

std::uint32_t TipFile::position() const {
  if (!isOpen()) return 0;
  const long at = std::ftell(file_.get());
  if (at < 0 || static_cast<unsigned long>(at) > std::numeric_limits<std::uint32_t>::max())
    return 0;
  return static_cast<std::uint32_t>(at);
}

TipResult TipFile::next(std::string& tip) {
  if (!isOpen()) return TipResult::NoTip;
  std::FILE* f = file_.get();
  const long start = std::ftell(f);
  if (start < 0) return TipResult::SeekFailed;
  char line[kMaxTipLine + 1];
  bool wrapped = false;
  // Every piece read moves the position forward, and after the wrap the pass ends at the start
  // position or the end of the file, so the loop ends; the cap guards a file that grows.
  constexpr int kMaxPieces = 1 << 22;
  for (int piece = 0; piece < kMaxPieces; ++piece) {
    if (wrapped && std::ftell(f) >= start) return TipResult::NoTip;
    if (!std::fgets(line, sizeof line, f)) {
      if (wrapped) return TipResult::NoTip;
      if (std::fseek(f, 0, SEEK_SET) != 0) return TipResult::SeekFailed;
      std::clearerr(f);
      wrapped = true;
      continue;
    }
    if (line[0] == '\0' || isCommentStart(line[0])) continue;
    tip = line;
    while (!tip.empty() && (tip.back() == '\n' || tip.back() == '\r')) tip.pop_back();
    return TipResult::Tip;
  }
  return TipResult::NoTip;
}

}  // namespace bravik
