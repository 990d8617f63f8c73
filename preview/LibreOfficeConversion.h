#pragma once
// Renders the first page of an office document with LibreOffice in headless mode. The
// document's bytes reach LibreOffice through an in-memory file (platform/MemoryFile.h), never a
// file on disk; the page comes back as a PNG image in a private temporary folder (in /dev/shm
// when the system has it), removed at once. LibreOffice runs with a profile of its own, so it
// never joins an instance the user has open.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <atomic>

namespace bravik::preview {

// The LibreOffice program ("soffice" or "libreoffice" on the path); empty when not installed.
QString libreOfficeProgram();

struct ConvertedPage {
  QImage page;
  bool converted = false;
};

// Converts `document` (runs for as long as LibreOffice takes; polls `cancel` and ends
// LibreOffice when it is set). Call it on a worker thread.
ConvertedPage convertFirstPage(const QString& program, const QByteArray& document, const std::atomic<bool>& cancel);

}  // namespace bravik::preview
