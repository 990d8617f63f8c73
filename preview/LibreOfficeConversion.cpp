/*
 * Runs LibreOffice headless to convert a document to PNG and returns the first page. The input
 * goes through an in-memory file and the output to a temporary folder that QTemporaryDir removes
 * when convertFirstPage returns. A separate profile under the user's cache location is passed as
 * UserInstallation. Every failure returns a ConvertedPage with converted false.
 */
#include "preview/LibreOfficeConversion.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include "platform/MemoryFile.h"

namespace bravik::preview {

namespace {
constexpr int kPollMs = 100;
constexpr int kLongestConversionMs = 120000;

QString profileFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/Ternwick/Bravik/libreoffice";
}
}  // namespace

QString libreOfficeProgram() {
  for (const char* name : {"soffice", "libreoffice"})
    if (QString found = QStandardPaths::findExecutable(name); !found.isEmpty()) return found;
  return {};
}

ConvertedPage convertFirstPage(const QString& program, const QByteArray& document, const std::atomic<bool>& cancel) {
  ConvertedPage out;
  platform::MemoryFile input;
  // An empty program, or a memory file that cannot be made or filled, ends the call before any
  // process starts.
  if (program.isEmpty() || !input.create("bravik-office-preview") ||
      !input.write(document.constData(), static_cast<std::size_t>(document.size())))
    return out;
  // The rendered page stays in memory too where the system offers a memory file system.
  const QString shm = QStringLiteral("/dev/shm");
  const auto output = QFileInfo(shm).isWritable() ? std::make_unique<QTemporaryDir>(shm + "/bravik-office-XXXXXX")
                                                  : std::make_unique<QTemporaryDir>();
  if (!output->isValid()) return out;

  QProcess office;
  office.setProgram(program);
  office.setArguments({"--headless", "--norestore", "--nolockcheck", "--nologo",
                       "-env:UserInstallation=" + QUrl::fromLocalFile(profileFolder()).toString(),
                       "--convert-to", "png", "--outdir", output->path(), QString::fromStdString(input.path())});
  office.setProcessChannelMode(QProcess::MergedChannels);
  office.start();
  if (!office.waitForStarted()) return out;
  int waited = 0;
  // Waits in 100 ms slices, so cancel is seen within one slice; after more than 120000 ms of
  // waiting LibreOffice is killed and reaped.
  while (!office.waitForFinished(kPollMs)) {
    waited += kPollMs;
    if (cancel.load() || waited > kLongestConversionMs) {
      office.kill();
      office.waitForFinished();
      return out;
    }
  }
  // Any PNG counts, but the page is marked converted only if the image also loads.
  const QFileInfoList pages = QDir(output->path()).entryInfoList({"*.png"}, QDir::Files);
  if (pages.isEmpty()) return out;
  out.page.load(pages.front().filePath());
  out.converted = !out.page.isNull();
  return out;
}

}  // namespace bravik::preview
