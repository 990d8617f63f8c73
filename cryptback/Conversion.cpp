/*
 * Turns ".$efs" backups into restored files. convertFolder lists a folder, sorts its backups and
 * subfolders by name, maps each backup to a destination path through destinationOf, and passes it
 * to convertFile. convertFile settles an existing destination against the overwrite mode, checks
 * that the destination lies on an efs_raw volume, and then calls importEfsBackup. The overwrite
 * mode and the nesting depth are kept on the Conversion object for the whole run, so an "All" or
 * "Skip all" answer holds for every later file. A Stop from convertFile unwinds every level of
 * convertFolder.
 */
#include "cryptback/Conversion.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cryptback/EfsImport.h"
#include "platform/EfsRawVolume.h"

namespace bravik::cryptback {

namespace {

namespace fs = std::filesystem;

constexpr const char* kExtension = ".$efs";
// Must equal the length of kExtension (".$efs" has 5 characters); change the two together.
constexpr std::size_t kExtensionLength = 5;
// Folder trees deeper than this are not followed (a loop of bind mounts would never end).
constexpr int kMaxDepth = 256;

// The match is case-sensitive, so "a.$EFS" is not taken as a backup.
bool isBackupName(const std::string& name) {
  return name.size() >= kExtensionLength && name.compare(name.size() - kExtensionLength, kExtensionLength, kExtension) == 0;
}

}  // namespace

// Takes the path relative to top, cuts the extension off its text and joins it to destination. For
// top "/b", file "/b/d/a.txt.$efs" and destination "/out" this gives "/out/d/a.txt". A file named
// just ".$efs" has no name left and gives empty.
fs::path Conversion::destinationOf(const fs::path& file, const fs::path& top, const fs::path& destination) {
  const fs::path relative = file.lexically_relative(top);
  std::string text = relative.string();
  if (relative.empty() || text.size() <= kExtensionLength || relative.filename().string().size() <= kExtensionLength)
    return {};
  text.resize(text.size() - kExtensionLength);
  const fs::path joined = (destination / text).lexically_normal();
  // A normalised join that begins with ".." relative to destination would land outside it, so it
  // is refused.
  const fs::path within = joined.lexically_relative(destination.lexically_normal());
  if (within.empty() || *within.begin() == "..") return {};
  return joined;
}

void Conversion::waitForKey() {
  std::printf("Press any key\n");
  std::fflush(stdout);
  readKey_();
}

Conversion::Answer Conversion::convertFile(const fs::path& source, const fs::path& destination) {
  std::printf("%s --> %s\n", source.c_str(), destination.c_str());
  std::error_code ec;
  // symlink_status does not follow links, so a dangling symlink at the destination still counts as
  // existing.
  if (fs::exists(fs::symlink_status(destination, ec))) {
    if (overwrite_ == Overwrite::None) {
      std::printf("Skip\n");
      return Answer::GoOn;
    }
    // Any key other than Y, A or S, including -1 at the end of input, skips only this file. 'A'
    // goes on to the import and turns off the question for every later file.
    if (overwrite_ == Overwrite::Ask) {
      std::printf("Overwrite %s?\nY(es)/N(o)/A(ll)/S(kip all)?\n", destination.c_str());
      std::fflush(stdout);
      const int key = readKey_();
      if (key == 'a' || key == 'A') {
        overwrite_ = Overwrite::All;
      } else if (key == 's' || key == 'S') {
        overwrite_ = Overwrite::None;
        return Answer::GoOn;
      } else if (key != 'y' && key != 'Y') {
        return Answer::GoOn;
      }
    }
  } else {
    // Parent folders are created only for a destination that does not exist yet.
    fs::create_directories(destination.parent_path(), ec);  // a failure shows in the checks below
  }
  // This check runs after the overwrite question, so an answered file can still end the whole run
  // here.
  if (!platform::onEfsRawVolume(destination.string())) {
    std::printf("Not NTFS+EFS disk\n");
    return Answer::Stop;
  }
  const ImportOutcome outcome = importEfsBackup(source.string(), destination.string());
  // Every failure is printed and waits for a key, but still returns GoOn so the run goes on to the
  // next file.
  switch (outcome.step) {
    case ImportOutcome::Step::Done:
      if (outcome.skippedStreams != 0)
        std::printf("Warning: %u named stream(s) of %s not restored\n", outcome.skippedStreams, source.c_str());
      break;
    case ImportOutcome::Step::DestinationNotCreated:
      std::printf("Error: Can't open %s file\nError code: %u\n", destination.c_str(), outcome.code);
      waitForKey();
      break;
    case ImportOutcome::Step::SourceUnreadable:
      std::printf("Error: Can't open %s file\nError code: %u\n", source.c_str(), outcome.code);
      waitForKey();
      break;
    case ImportOutcome::Step::BadBackup:
      std::printf("Error: %s is not an encrypted-file backup: %s\n", source.c_str(), outcome.detail.c_str());
      std::printf("Writing error :%u\n", outcome.code);
      waitForKey();
      break;
    case ImportOutcome::Step::WriteFailed:
      std::printf("Writing error :%u\n", outcome.code);
      waitForKey();
      break;
  }
  std::fflush(stdout);
  return Answer::GoOn;
}

Conversion::Answer Conversion::convertFolder(const fs::path& folder, const fs::path& top, const fs::path& destination,
                                             bool recursive) {
  // Folders nested deeper than kMaxDepth are skipped without a message.
  if (depth_ >= kMaxDepth) return Answer::GoOn;
  std::vector<fs::path> files, folders;
  std::error_code ec;
  // The listing stops at the first iteration error and keeps the entries gathered so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // symlink_status keeps a symlink to a folder out of folders, so recursion never follows links.
    // A linked backup file is still taken unless its target is a folder.
    const fs::file_status status = it->symlink_status(ec);
    if (ec) continue;
    if (fs::is_directory(status)) folders.push_back(it->path());
    else if (isBackupName(it->path().filename().string()) && !fs::is_directory(it->status(ec))) files.push_back(it->path());
  }
  // Sorting fixes the order of the files and of any overwrite questions.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& file : files) {
    const fs::path target = destinationOf(file, top, destination);
    if (target.empty()) {
      std::printf("Error: %s has no name to restore to\n", file.c_str());
      continue;
    }
    if (convertFile(file, target) == Answer::Stop) return Answer::Stop;
  }
  // A folder's own backups are all handled before any of its subfolders.
  if (!recursive) return Answer::GoOn;
  ++depth_;
  for (const fs::path& sub : folders) {
    if (convertFolder(sub, top, destination, true) == Answer::Stop) {
      // depth_ is restored on the Stop path as well as on the normal path.
      --depth_;
      return Answer::Stop;
    }
  }
  --depth_;
  return Answer::GoOn;
}

}  // namespace bravik::cryptback
