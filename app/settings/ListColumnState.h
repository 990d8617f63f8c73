#pragma once
// The column layout of the file list: view style, columns with width, visibility and sub-item,
// sort column and order, and the display order of the columns. Stored as the values "VS", "CS",
// "SC", "SO", "width<i>", "vis<i>", "subi<i>" (REG_DWORD) and "OA" (REG_BINARY, 64 little-endian
// 32-bit indices). A column count of 0 tells the list to use its built-in layout; every reading
// that finds an implausible layout falls back to it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/settings/RegistryObject.h"

namespace bravik {

class ListColumnState : public RegistryObject {
 public:
  static constexpr std::size_t kMaxColumns = 64;

  struct Column {
    std::int32_t width = 50;
    std::int32_t visible = 1;
    std::int32_t subItem = 0;
    bool operator==(const Column&) const = default;
  };

  std::int32_t viewStyle = 1;  // 0 to 3
  std::int32_t columnCount = 0;
  std::vector<Column> columns;
  std::int32_t sortColumn = 0;
  std::int32_t sortOrder = 1;
  std::array<std::int32_t, kMaxColumns> columnOrder{};

  // "VS" keeps its low two bits. Only a count of 1 to 64 reads the sort and the columns (each
  // column starts from width 50, visible, sub-item 0). "OA" must then be exactly 256 bytes whose
  // first `count` entries are the column indices 0 to count-1 in some order; otherwise, as with
  // a missing or implausible count, the count becomes 0 and the columns are emptied.
  ResultCode load(RegistryKey& key) override;
  // Writes "VS", "CS", "SC", "SO", the values of every column in `columns`, then "OA".
  ResultCode save(RegistryKey& key) const override;

  bool operator==(const ListColumnState& other) const {
    return viewStyle == other.viewStyle && columnCount == other.columnCount &&
           columns == other.columns && sortColumn == other.sortColumn &&
           sortOrder == other.sortOrder && columnOrder == other.columnOrder;
  }

 private:
  bool plausibleOrder() const;
  ResultCode fallBack(ResultCode result);
};

}  // namespace bravik
