/*
 * Reads and writes the file-list layout as values of the current section key. load checks the
 * count and the order array and resets through fallBack when either fails. save writes every value
 * and reports the last failure.
 */
#include "app/settings/ListColumnState.h"

#include <algorithm>
#include <string>

#include "app/settings/RegistryKey.h"
#include "platform/RegistryStore.h"

namespace bravik {

namespace {
// 64 columns times 4 bytes gives 256, the only "OA" size load accepts and the size save produces.
constexpr std::size_t kOrderBytes = ListColumnState::kMaxColumns * 4;

std::string indexed(const char* base, std::size_t i) { return base + std::to_string(i); }
}  // namespace

// Only the first columnCount entries are checked; e.g. count 3 with 2,0,1 passes, while 0,0,1
// fails on the repeat.
bool ListColumnState::plausibleOrder() const {
  std::array<bool, kMaxColumns> seen{};
  for (std::int32_t i = 0; i < columnCount; ++i) {
    const std::int32_t index = columnOrder[static_cast<std::size_t>(i)];
    if (index < 0 || index >= columnCount || seen[static_cast<std::size_t>(index)]) return false;
    seen[static_cast<std::size_t>(index)] = true;
  }
  return true;
}

// viewStyle, the sort values and columnOrder keep their current values; the given code is passed
// back unchanged.
ResultCode ListColumnState::fallBack(ResultCode result) {
  columnCount = 0;
  columns.clear();
  return result;
}

ResultCode ListColumnState::load(RegistryKey& key) {
  std::int32_t style = 0;
  if (succeeded(key.readInt("VS", style))) viewStyle = style & 3;
  const ResultCode countResult = key.readInt("CS", columnCount);
  if (failed(countResult)) return fallBack(countResult);
  if (columnCount < 1 || columnCount > static_cast<std::int32_t>(kMaxColumns))
    return fallBack(kRegInvalidData);
  // A missing sort value keeps what the field held; a missing column value keeps the default
  // Column from the assign below.
  key.readInt("SC", sortColumn);
  key.readInt("SO", sortOrder);
  columns.assign(static_cast<std::size_t>(columnCount), Column{});
  for (std::size_t i = 0; i < columns.size(); ++i) {
    key.readInt(indexed("width", i), columns[i].width);
    key.readInt(indexed("vis", i), columns[i].visible);
    key.readInt(indexed("subi", i), columns[i].subItem);
  }
  std::vector<std::uint8_t> order;
  const ResultCode orderResult = key.readBinary("OA", order);
  if (failed(orderResult)) return fallBack(orderResult);
  if (order.size() != kOrderBytes) return fallBack(kRegInvalidData);
  // Bytes 02 00 00 00 give index 2.
  for (std::size_t i = 0; i < kMaxColumns; ++i)
    columnOrder[i] = static_cast<std::int32_t>(
        order[4 * i] | (order[4 * i + 1] << 8) | (order[4 * i + 2] << 16) |
        (static_cast<std::uint32_t>(order[4 * i + 3]) << 24));
  if (!plausibleOrder()) return fallBack(kRegInvalidData);
  return rc::Ok;
}

ResultCode ListColumnState::save(RegistryKey& key) const {
  ResultCode last = rc::Ok;
  // Keeps the latest failing code and still writes the rest, so if "CS" and "OA" both fail the
  // "OA" error is returned.
  auto note = [&last](ResultCode result) {
    if (failed(result)) last = result;
  };
  note(key.writeInt("VS", viewStyle));
  note(key.writeInt("CS", columnCount));
  note(key.writeInt("SC", sortColumn));
  note(key.writeInt("SO", sortOrder));
  const std::size_t count = std::min(columns.size(), kMaxColumns);
  for (std::size_t i = 0; i < count; ++i) {
    note(key.writeInt(indexed("width", i), columns[i].width));
    note(key.writeInt(indexed("vis", i), columns[i].visible));
    note(key.writeInt(indexed("subi", i), columns[i].subItem));
  }
  std::vector<std::uint8_t> order;
  order.reserve(kOrderBytes);
  // Low byte first, with negatives as their two's-complement bits, matching the decoding in load.
  for (const std::int32_t index : columnOrder)
    for (int shift = 0; shift < 32; shift += 8)
      order.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(index) >> shift));
  note(key.writeBinary("OA", order));
  return last;
}

}  // namespace bravik
