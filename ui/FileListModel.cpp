/*
 * A table model for the file list, with one ListRow per sub-folder or file and six columns whose
 * header texts come from resources. Values that cost work (size and date texts, file type,
 * recovery chance) are filled into a row only when a cell or a sort first needs them, which is why
 * rows_ is changed from const methods. Rows stay in the order set by sortBy: in ascending order
 * sub-folders come before files, and descending reverses the whole comparison, folders included.
 * setRows sorts a whole new list, and insertSorted places one row without resorting.
 */
#include "ui/FileListModel.h"

#include <algorithm>
#include <numeric>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/Icons.h"

namespace bravik::ui {

namespace {

// Indexed by column number, so its order must match the column constants.
constexpr std::uint32_t kHeaderTexts[FileListModel::kColumnCount] = {
    TextId::ColumnName,     TextId::ColumnSize,           TextId::ColumnType,
    TextId::ColumnRecoveryChance, TextId::ColumnModified, TextId::ColumnCreated};

QString resource(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

}  // namespace

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

int FileListModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount)
    return {};
  // The row is changed through a const method, because cellText fills its lazily made values on
  // first display.
  ListRow& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return cellText(row, index.column());
    case Qt::DecorationRole:
      // Only the name column has an icon; setIcon changes it later.
      return index.column() == NameColumn ? QVariant(imageIcon(row.icon)) : QVariant();
    case Qt::TextAlignmentRole:
      return index.column() == SizeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                          : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  if (role == Qt::DisplayRole) return resource(kHeaderTexts[section]);
  if (role == Qt::TextAlignmentRole)
    return section == SizeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                 : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

QString FileListModel::cellText(ListRow& row, int column) const {
  switch (column) {
    case NameColumn:
      return row.displayName;
    case SizeColumn:
      // The size, modified and created cells each call makeTexts first, so the row's text is
      // filled before it is read.
      makeTexts(row);
      return row.sizeText;
    case TypeColumn:
      resolveType(row);
      return fileTypeText(row.typeIndex);
    case ChanceColumn:
      return chanceText(row);
    case ModifiedColumn:
      makeTexts(row);
      return row.modificationText;
    case CreatedColumn:
      makeTexts(row);
      return row.creationText;
    default:
      return {};
  }
}

QString FileListModel::chanceText(ListRow& row) const {
  resolveChance(row);
  switch (row.chance) {
    case ChanceGood:
    case ChanceFair:
    case ChancePoor:
      // The text id is TextId::ChanceGood offset by the chance value, so these chances and their
      // texts must follow the same order.
      return resource(TextId::ChanceGood + static_cast<std::uint32_t>(row.chance));
    case ChanceUnknown:
      return QStringLiteral("???");
    default:
      return {};
  }
}

void FileListModel::resolveChance(ListRow& row) const {
  // A row stays ChanceUnknown for folders, with no chanceSource_, or when the source answers
  // unknown, in which case it is asked again on the next display or sort.
  if (row.chance == ChanceUnknown && !row.isFolder() && chanceSource_)
    row.chance = chanceSource_(static_cast<std::uint32_t>(row.folderId), row.fileId);
}

void FileListModel::resolveType(ListRow& row) {
  // kTypeNotLooked marks a type not yet worked out; folders get kTypeFolder without the name being
  // looked at.
  if (row.typeIndex == kTypeNotLooked)
    row.typeIndex = row.isFolder() ? kTypeFolder : fileTypeIndex(row.name);
}

// Only the key the current sort column needs is resolved, because ascending reads typeIndex and
// chance directly and never fills them.
void FileListModel::prepareSortKey(ListRow& row) const {
  if (sortColumn_ == TypeColumn) resolveType(row);
  if (sortColumn_ == ChanceColumn) resolveChance(row);
}

bool FileListModel::ascending(const ListRow& a, const ListRow& b) const {
  if (a.isFolder() != b.isFolder()) return a.isFolder();
  switch (sortColumn_) {
    case NameColumn:
      return a.displayName.compare(b.displayName, Qt::CaseInsensitive) < 0;
    case SizeColumn:
      return a.size < b.size;
    case TypeColumn:
      // Equal type indexes never compare less, so such rows keep their order; different types
      // compare by their text, case-insensitively.
      return a.typeIndex != b.typeIndex &&
             fileTypeText(a.typeIndex).compare(fileTypeText(b.typeIndex), Qt::CaseInsensitive) < 0;
    case ChanceColumn:
      // Orders by the chance values as numbers, so the sort follows the order of the chance
      // constants.
      return a.chance < b.chance;
    case ModifiedColumn:
      return a.modification < b.modification;
    case CreatedColumn:
      return a.creation < b.creation;
    default:
      return false;
  }
}

bool FileListModel::comesBefore(const ListRow& a, const ListRow& b) const {
  // Without a sort column only sub-folders before files counts, whatever the direction.
  return direction_ < 0 && sortColumn_ != kNoSortColumn ? ascending(b, a) : ascending(a, b);
}

void FileListModel::setRows(std::vector<ListRow> rows) {
  beginResetModel();
  for (ListRow& row : rows) prepareSortKey(row);
  // stable_sort keeps the incoming order among rows that compare equal, such as two files of the
  // same type when sorting by type.
  std::stable_sort(rows.begin(), rows.end(),
                   [this](const ListRow& a, const ListRow& b) { return comesBefore(a, b); });
  rows_ = std::move(rows);
  endResetModel();
}

int FileListModel::insertSorted(ListRow row) {
  prepareSortKey(row);
  // upper_bound puts the new row after every row that compares equal to it; rows_ must already be
  // sorted by the current column and direction.
  const auto place = std::upper_bound(
      rows_.begin(), rows_.end(), row,
      [this](const ListRow& a, const ListRow& b) { return comesBefore(a, b); });
  const int at = static_cast<int>(place - rows_.begin());
  beginInsertRows(QModelIndex(), at, at);
  rows_.insert(place, std::move(row));
  endInsertRows();
  return at;
}

void FileListModel::clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

void FileListModel::sortBy(int column, int direction) {
  // A column out of range, such as -1, means no sort column, so only sub-folders before files
  // counts.
  sortColumn_ = column >= 0 && column < kColumnCount ? column : kNoSortColumn;
  direction_ = direction < 0 ? -1 : 1;
  // Views are told before any row moves; the persistent indexes are then remapped, so that
  // selection and current item follow their rows.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  for (ListRow& row : rows_) prepareSortKey(row);
  // Sorts a permutation of indexes rather than the rows, so that newPlace can record where each
  // old row went.
  std::vector<std::size_t> order(rows_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    return comesBefore(rows_[a], rows_[b]);
  });
  std::vector<ListRow> sorted;
  sorted.reserve(rows_.size());
  std::vector<int> newPlace(rows_.size());
  for (std::size_t place = 0; place < order.size(); ++place) {
    sorted.push_back(std::move(rows_[order[place]]));
    // For example, order {2, 0, 1} moves old row 2 to 0, old row 0 to 1 and old row 1 to 2, so
    // newPlace is {1, 2, 0}.
    newPlace[order[place]] = static_cast<int>(place);
  }
  rows_ = std::move(sorted);
  // The persistent indexes still hold the old row numbers, which newPlace maps to the new ones.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before)
    after.push_back(this->index(newPlace[static_cast<std::size_t>(index.row())], index.column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int FileListModel::rowOfFolder(TreeItem item) const {
  // A linear search for the row whose folderItem is `item`; -1 when none matches.
  const auto found = std::find_if(rows_.begin(), rows_.end(),
                                  [item](const ListRow& row) { return row.folderItem == item; });
  return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

void FileListModel::setIcon(int index, int icon) {
  // Out-of-range rows are ignored.
  if (index < 0 || index >= rowCount()) return;
  rows_[static_cast<std::size_t>(index)].icon = icon;
  const QModelIndex cell = this->index(index, NameColumn);
  // Only the name cell's decoration is announced as changed.
  emit dataChanged(cell, cell, {Qt::DecorationRole});
}

}  // namespace bravik::ui
