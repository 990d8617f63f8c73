/*
 * Opens a sector viewer on a whole volume or on one file's data. Both paths end in showViewer,
 * which takes a viewer from ViewerList, gives it the source and a title, and shows it. Each
 * failure path here returns null without telling the user.
 */
#include "ui/SectorViewerOpening.h"

#include "app/FileViewSource.h"
#include "app/VolumeViewSource.h"
#include "fs/FileItem.h"
#include "fs/FolderItem.h"
#include "fs/FolderMap.h"
#include "fs/TreeLock.h"
#include "ui/CSectorsViewFrame.h"
#include "ui/ViewerList.h"

namespace bravik::ui {

namespace {

CSectorsViewFrame* showViewer(ApplicationContext* app, Ref<SectorViewSource> source, const QString& title) {
  CSectorsViewFrame* viewer = ViewerList::instance().OpenViewer(app);
  if (!viewer) return nullptr;
  viewer->SetSource(std::move(source));
  viewer->setWindowTitle(title);
  viewer->show();
  // repaint draws the viewer at once instead of waiting for the event loop.
  viewer->repaint();
  return viewer;
}

}  // namespace

CSectorsViewFrame* openVolumeViewer(ApplicationContext* app, SourceInfo* volume) {
  ResultCode error = 0;
  Ref<SectorViewSource> source = VolumeViewSource::open(volume, false, error);
  if (!source) return nullptr;
  return showViewer(app, std::move(source), QString::fromStdString(volume->DisplayName()));
}

CSectorsViewFrame* openFileViewer(ApplicationContext* app, SourceInfo* volume, FolderMap& folders, TreeLock& lock,
                                  std::uint32_t folderId, std::uint32_t fileId, std::string folderPath) {
  if (!volume) return nullptr;
  Ref<FolderItem> folder = folders.find(folderId);
  if (!folder) return nullptr;
  DataLocation location;
  std::uint64_t size = 0;
  std::string name;
  {
    // The file's fields are copied under the shared tree lock, which is released before the file
    // source is opened.
    SharedTreeLock hold(lock);
    const FileItem* file = folder->findFile(fileId);
    if (!file) return nullptr;
    location = file->location;
    size = file->size;
    name = file->name;
  }
  // An empty file gets no viewer.
  if (size == 0) return nullptr;
  ResultCode error = 0;
  Ref<SectorViewSource> source = FileViewSource::open(volume, location, static_cast<std::int64_t>(size), error);
  if (!source) return nullptr;
  while (!folderPath.empty() && (folderPath.back() == '/' || folderPath.back() == '\\')) folderPath.pop_back();
  return showViewer(app, std::move(source), QString::fromStdString(folderPath + "\\" + name));
}

}  // namespace bravik::ui
