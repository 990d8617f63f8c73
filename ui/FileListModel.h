#pragma once
// The rows of the file list in the order shown: sub-folders before files, then by the sort
// column, ascending or descending; rows that compare equal keep the order they came in. New rows
// go straight to their sorted place. Cells that cost work (the size and time texts, the type
// text, an unknown recovery chance) are filled when first needed.
#include <QAbstractTableModel>

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/ListRow.h"

namespace bravik::ui {

class FileListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { NameColumn, SizeColumn, TypeColumn, ChanceColumn, ModifiedColumn, CreatedColumn };
  static constexpr int kColumnCount = 6;
  static constexpr int kNoSortColumn = -1;

  // Computes the chance of a file whose chance is unknown; it may answer unknown again.
  using ChanceSource = std::function<std::int32_t(std::uint32_t folderId, std::uint32_t fileId)>;

  explicit FileListModel(QObject* parent = nullptr);
  void setChanceSource(ChanceSource source) { chanceSource_ = std::move(source); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // Replaces every row; the rows take the current order.
  void setRows(std::vector<ListRow> rows);
  // Puts `row` at its sorted place and returns that place.
  int insertSorted(ListRow row);
  void clear();

  // Sorts by `column` (kNoSortColumn: only sub-folders before files), `direction` +1 ascending
  // or -1 descending. Selections and the current row follow their rows.
  void sortBy(int column, int direction);
  int sortColumn() const { return sortColumn_; }
  int sortDirection() const { return direction_; }

  const ListRow& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
  // The row of the sub-folder shown by `item`; -1 when there is none.
  int rowOfFolder(TreeItem item) const;
  void setIcon(int index, int icon);

 private:
  QString cellText(ListRow& row, int column) const;
  QString chanceText(ListRow& row) const;
  // Fills what the current sort column compares.
  void prepareSortKey(ListRow& row) const;
  void resolveChance(ListRow& row) const;
  static void resolveType(ListRow& row);
  bool ascending(const ListRow& a, const ListRow& b) const;
  bool comesBefore(const ListRow& a, const ListRow& b) const;

  // Mutable: showing a cell may fill the row's texts, type index and chance.
  mutable std::vector<ListRow> rows_;
  ChanceSource chanceSource_;
  int sortColumn_ = kNoSortColumn;
  int direction_ = 1;
};

}  // namespace bravik::ui
