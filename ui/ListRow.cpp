/*
 * Builds file-list rows from analysed files and from tree folders. The size and FILETIME texts are
 * made only when a row is first shown, and then kept in the row.
 */
#include "ui/ListRow.h"

#include <QDateTime>
#include <QLocale>

#include "base/SizeText.h"
#include "fs/FolderItem.h"

namespace bravik::ui {

namespace {

// 100-ns units from 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kUnixEpochFileTime = 116444736000000000ull;
constexpr std::uint64_t kFileTimeUnitsPerMs = 10000;
// Longest folder name taken from the tree, in bytes.
constexpr std::size_t kMaxFolderText = 1023;

QString utf8(const std::string& text) { return QString::fromStdString(text); }

// `text` cut to `limit` bytes without splitting a UTF-8 character.
std::string cutText(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

QString fileTimeText(std::uint64_t fileTime) {
  // Both values become whole milliseconds before the subtraction, and a FILETIME before 1970 gives
  // a negative count.
  const qint64 ms = static_cast<qint64>(fileTime / kFileTimeUnitsPerMs) -
                    static_cast<qint64>(kUnixEpochFileTime / kFileTimeUnitsPerMs);
  return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::ShortFormat);
}

void makeTexts(ListRow& row) {
  // The flag makes repeated calls cheap. Rows without times keep empty time texts, and folder rows
  // never get a size text.
  if (row.textsMade) return;
  if (row.hasTimes) {
    row.modificationText = fileTimeText(row.modification);
    row.creationText = fileTimeText(row.creation);
  }
  if (!row.isFolder()) row.sizeText = utf8(sizeText2(static_cast<double>(row.size)));
  row.textsMade = true;
}

ListRow fileRow(const FileItem& file, std::int32_t folderId) {
  ListRow row;
  row.folderId = folderId;
  row.name = file.name;
  row.displayName = utf8(file.name);
  // Files use only image 0 or ImageDeletedLike2; sub-folder rows take their tree image in
  // folderRow.
  row.icon = file.deleted ? ImageDeletedLike2 : 0;
  row.modification = file.modification;
  row.creation = file.creation;
  row.hasTimes = true;
  row.size = file.size;
  row.fileId = file.id;
  row.chance = file.chance;
  return row;
}

ListRow folderRow(TreeItem item, const std::string& text, int image, const FolderItem* folder) {
  ListRow row;
  // The name is cut to 1023 bytes at a character boundary, and the shown name is made from the cut
  // text, so the two agree.
  row.name = cutText(text, kMaxFolderText);
  row.displayName = utf8(row.name);
  row.icon = image;
  if (folder) {
    row.modification = folder->modification;
    row.creation = folder->creation;
    row.hasTimes = true;
  }
  row.folderItem = item;
  row.chance = ChanceNone;
  return row;
}

}  // namespace bravik::ui
