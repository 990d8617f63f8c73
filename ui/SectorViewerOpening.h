#pragma once
// Opens sector viewer windows: on a whole volume (the volume bar's menu) and on one found file
// (the file list). A source that cannot be made opens nothing; only the analyser factory's own
// message may appear.
#include <cstdint>
#include <string>

#include "io/SourceInfo.h"

namespace bravik {
struct ApplicationContext;
class FolderMap;
class TreeLock;
}  // namespace bravik

namespace bravik::ui {

class CSectorsViewFrame;

// The viewer on `volume`, titled with its display name, shown; null when none opened.
CSectorsViewFrame* openVolumeViewer(ApplicationContext* app, SourceInfo* volume);

// The viewer on file `fileId` of folder `folderId`, titled "FOLDER\NAME" with `folderPath`'s
// trailing slashes and backslashes removed; null for a missing or empty file or one whose content
// cannot be read.
CSectorsViewFrame* openFileViewer(ApplicationContext* app, SourceInfo* volume, FolderMap& folders, TreeLock& lock,
                                  std::uint32_t folderId, std::uint32_t fileId, std::string folderPath);

}  // namespace bravik::ui
