/*
 * Maps a file name's extension to an index into one program-wide list of type descriptions from
 * QMimeDatabase, and maps an index back to its text. Both functions share a single cache guarded
 * by a mutex. The first lookup of an extension queries the database and records the answer, a miss
 * included, so that extension is never queried again. The list only grows, so an index once
 * returned stays valid.
 */
#include "ui/FileTypeNames.h"

#include <QHash>
#include <QMimeDatabase>

#include <mutex>
#include <vector>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik::ui {

namespace {


// byExtension records misses as kTypeUnknown as well as hits; a hit's value is the position of its
// text in texts.
struct TypeCache {
  std::mutex lock;
  QHash<QString, int> byExtension;  // lower-case extension -> index
  std::vector<QString> texts;
};

TypeCache& cache() {
  static TypeCache instance;
  return instance;
}

}  // namespace

int fileTypeIndex(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // A name with no dot or ending in a dot is unknown without touching the cache; "a.TXT" gives dot
  // 1 and the key "txt".
  if (dot == std::string::npos || dot + 1 == name.size()) return kTypeUnknown;
  const QString extension = QString::fromStdString(name.substr(dot + 1)).toLower();
  TypeCache& types = cache();
  const std::lock_guard guard(types.lock);
  if (const auto found = types.byExtension.constFind(extension); found != types.byExtension.cend())
    return found.value();
  // The dummy name "x." plus the extension, with MatchExtension, lets only the extension decide
  // and never reads a file.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension,
                                                         QMimeDatabase::MatchExtension);
  int index = kTypeUnknown;
  // The database's default type and types without a description count as unknown; every other new
  // extension appends its description, even when another extension already added the same text.
  if (type.isValid() && !type.isDefault() && !type.comment().isEmpty()) {
    index = static_cast<int>(types.texts.size());
    types.texts.push_back(type.comment());
  }
  types.byExtension.insert(extension, index);
  return index;
}

QString fileTypeText(int index) {
  // Other negative indices and indices past the list, kTypeNotLooked among them, fall through to
  // the plain file text.
  if (index == kTypeFolder) return QString::fromStdString(resourceText(TextId::Folder));
  if (index >= 0) {
    TypeCache& types = cache();
    const std::lock_guard guard(types.lock);
    if (static_cast<std::size_t>(index) < types.texts.size())
      return types.texts[static_cast<std::size_t>(index)];
  }
  return QString::fromStdString(resourceText(TextId::File));
}

}  // namespace bravik::ui
