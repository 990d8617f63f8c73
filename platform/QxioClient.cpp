/*
 * Sends each QXIO driver request as a device I/O control call through the Win9x services. Inputs
 * are packed as little-endian 32-bit words and answers are unpacked the same way. Every public
 * function except qxioDriverPath and qxioListDisks holds the file's mutex for its whole run.
 * qxioListDisks opens the driver, asks the count, fetches each record and closes the driver. Each
 * of those calls takes the lock on its own, so other callers can interleave between them. The
 * mutex is not recursive, so a locked function must never call another locked one here.
 */
#include "platform/QxioClient.h"

#include <algorithm>
#include <mutex>

#include "base/Endian.h"

namespace bravik::platform {

namespace {

// A function-local static, so the mutex exists on first use whatever order other statics are
// initialised in.
std::mutex& driverLock() {
  static std::mutex lock;
  return lock;
}

// Common path of every request: a missing service table or a zero handle fails before the driver
// is reached.
bool request(Win9xHandle driver, std::uint32_t code, const void* input, std::uint32_t inputSize, void* output,
             std::uint32_t outputSize, ResultCode& error) {
  Win9xServices* services = win9xServices();
  if (!services || driver == 0) {
    error = rc::WinInvalidHandle;
    return false;
  }
  // Cleared first, so a zero after a failed call means the service set no code; that case becomes
  // the general failure, so a false return always carries a non-zero error.
  error = 0;
  if (services->deviceIoControl(driver, code, input, inputSize, output, outputSize, error)) return true;
  if (error == 0) error = qxio::kGeneralFailure;
  return false;
}

}  // namespace

// Example: a short folder C:\PROGRA~1\APP gives the prefix, that folder, then \QXIO.VXD.
std::string qxioDriverPath(const std::string& shortFolder) { return "\\\\.\\" + shortFolder + "\\QXIO.VXD"; }

Win9xHandle qxioOpenDriver(ResultCode& error) {
  std::lock_guard guard(driverLock());
  Win9xServices* services = win9xServices();
  if (!services) {
    error = kWinFileNotFound;
    return 0;
  }
  const std::string program = services->programPath();
  // With no backslash in the program path, the folder passed on is empty.
  const std::size_t slash = program.rfind('\\');
  std::string shortFolder;
  error = 0;
  if (!services->shortPathName(program.substr(0, slash == std::string::npos ? 0 : slash), shortFolder, error)) {
    if (error == 0) error = kWinFileNotFound;
    return 0;
  }
  return openWin9xDevice(qxioDriverPath(shortFolder), error);
}

void qxioCloseDriver(Win9xHandle driver) {
  std::lock_guard guard(driverLock());
  closeWin9xHandle(driver);
}

std::uint32_t qxioDiskCount(Win9xHandle driver, ResultCode& error) {
  std::lock_guard guard(driverLock());
  // le32 reads the four answer bytes as one little-endian count; on failure 0 is returned with the
  // code request left in error.
  std::uint8_t out[4] = {};
  if (!request(driver, qxio::kDiskCount, nullptr, 0, out, sizeof out, error)) return 0;
  return le32(out);
}

bool qxioDiskRecord(Win9xHandle driver, std::uint32_t index, QxioRecord& record, ResultCode& error) {
  std::lock_guard guard(driverLock());
  std::uint8_t in[4];
  // The index goes out as one little-endian word, and the answer is written straight into the
  // record's kRecordSize bytes.
  putLe32(in, index);
  return request(driver, qxio::kDiskRecord, in, sizeof in, record.data(), qxio::kRecordSize, error);
}

std::uint32_t qxioRead(Win9xHandle driver, std::uint32_t index, std::uint64_t start, std::uint32_t count,
                       std::uint32_t bytesPerSector, void* buffer, ResultCode& error) {
  std::lock_guard guard(driverLock());
  error = 0;
  // Checked before it divides kMaxTransfer. Zero would divide by zero, and a sector larger than
  // one transfer would give pieces of 0 sectors, so the loop would never advance.
  if (bytesPerSector == 0 || bytesPerSector > qxio::kMaxTransfer) {
    error = qxio::kInvalidParameter;
    return 0;
  }
  // Sectors per request. Example: were kMaxTransfer 65536 with 512-byte sectors, piece is 128, and
  // a count of 300 goes out as 128, 128 and 44 sectors.
  const std::uint32_t piece = qxio::kMaxTransfer / bytesPerSector;
  auto* at = static_cast<std::uint8_t*>(buffer);
  for (std::uint32_t done = 0; done < count;) {
    const std::uint32_t n = std::min(piece, count - done);
    std::uint8_t in[qxio::kReadRequestSize];
    const std::uint64_t first = start + done;
    // The request is four little-endian words: start sector low half, high half, sector count,
    // record index.
    putLe32(in, static_cast<std::uint32_t>(first));
    putLe32(in + 4, static_cast<std::uint32_t>(first >> 32));
    putLe32(in + 8, n);
    putLe32(in + 12, index);
    // A failing piece returns 0 even when earlier pieces already filled part of the buffer; no
    // partial count is reported.
    if (!request(driver, qxio::kReadSectors, in, sizeof in, at, n * bytesPerSector, error)) return 0;
    at += std::size_t{n} * bytesPerSector;
    done += n;
  }
  // A count of 0 skips the loop and returns 0 with error 0, told apart from a failure only by the
  // error.
  return count;
}

bool qxioBiosGeometry(Win9xHandle driver, std::uint32_t drive, std::uint32_t& useExtended, BiosGeometry& geometry,
                      ResultCode& error) {
  std::lock_guard guard(driverLock());
  std::uint8_t in[qxio::kGeometryRequestSize];
  putLe32(in, drive);
  // The flag is sent as the second word and also written back, so the caller's copy records what
  // the BIOS allowed.
  putLe32(in + 4, useExtended);
  std::uint8_t out[qxio::kGeometryAnswerSize] = {};
  if (!request(driver, qxio::kBiosGeometry, in, sizeof in, out, sizeof out, error)) {
    useExtended = 0;
    return false;
  }
  // Answer layout: four 32-bit fields at offsets 0 to 12, the 64-bit sector total at 16, the kind
  // at 24.
  BiosGeometry answer;
  answer.bytesPerSector = le32(out);
  answer.heads = le32(out + 4);
  answer.cylinders = le32(out + 8);
  answer.sectorsPerTrack = le32(out + 12);
  answer.totalSectors = le64(out + 16);
  answer.kind = le32(out + 24);
  // An unusable kind clears the flag and fails. A classic-kind answer given when extended was
  // asked clears the flag but is still accepted as the geometry.
  if (answer.kind == qxio::kUnusableGeometry) {
    useExtended = 0;
    return false;
  }
  if (useExtended != 0 && answer.kind == qxio::kClassicGeometry) useExtended = 0;
  geometry = answer;
  return true;
}

bool qxioListDisks(std::vector<QxioDiskEntry>& disks, bool& driverOpenFailed, ResultCode& error) {
  disks.clear();
  driverOpenFailed = false;
  const Win9xHandle driver = qxioOpenDriver(error);
  if (driver == 0) {
    driverOpenFailed = true;
    return false;
  }
  const std::uint32_t count = qxioDiskCount(driver, error);
  // A zero count is a failure only when an error came back; zero disks with no error gives an
  // empty list and true.
  bool ok = count != 0 || error == 0;
  // Records past kMaxDisks are never fetched, whatever count the driver reports.
  for (std::uint32_t index = 0; ok && index < count && index < qxio::kMaxDisks; ++index) {
    QxioDiskEntry entry;
    entry.index = index;
    ok = qxioDiskRecord(driver, index, entry.record, error);
    // Only device type 0 is kept, with the driver's own record number, so the listed indices can
    // have gaps.
    if (ok && entry.record[qxio::record::kDeviceType] == 0) disks.push_back(entry);
  }
  // Reached on every path after a successful open, including a failed record request.
  qxioCloseDriver(driver);
  return ok;
}

}  // namespace bravik::platform
