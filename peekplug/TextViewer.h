#pragma once
// Shows a file as text, in the encoding its first bytes suggest (TextDecoding.h). The file is
// read in pieces as the view scrolls towards the end of what was read, so a file of any size
// opens at once and only the part shown is ever read.
#include <memory>

#include "peekplug/ViewerWidget.h"

class QPlainTextEdit;

namespace peekplug {

class TextViewer : public ViewerWidget {
 public:
  TextViewer(Source& source, QWidget* parent);

  // The bytes read so far; true once the whole file was read.
  std::uint64_t bytesRead() const { return bytesRead_; }
  bool complete() const { return complete_; }
  QPlainTextEdit* edit() const { return edit_; }

 private:
  struct Decoding;
  void readMore();
  void append(const QString& text, std::uint64_t bytes, bool end, const QString& encodingName);
  void scrolled();

  QPlainTextEdit* edit_ = nullptr;
  std::shared_ptr<Decoding> decoding_;
  std::uint64_t bytesRead_ = 0;
  bool complete_ = false;
  bool reading_ = false;
};

}  // namespace peekplug
