#pragma once
// A read-only, random-access QIODevice over a preview source, so that Qt's readers (images, PDF)
// take only the bytes they ask for, through the source's read operation.
#include <QIODevice>

#include "peekplug/PeekPlug.h"

namespace peekplug {

// Reads `length` bytes at `offset` through `source`, in pieces the 32-bit read takes; returns
// the bytes delivered.
qint64 readSource(Source& source, std::uint64_t offset, char* buffer, qint64 length);

class SourceDevice : public QIODevice {
 public:
  // Opens itself read-only; `source` must outlive the device.
  explicit SourceDevice(Source& source);

  bool isSequential() const override { return false; }
  qint64 size() const override;

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

 private:
  Source& source_;
};

}  // namespace peekplug
