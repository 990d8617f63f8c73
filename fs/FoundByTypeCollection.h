#pragma once
// The files a volume's signature search found, filed by type: one pseudo-folder (id
// kFoundByTypeFolderId, after the anchor item at the top level of the tree) holding a group folder
// per folder of the signature library's type tree ("Images", "Archives", ...), whose files are
// named after their type and the group's counter: ImageJPEG_0001.jpg, ImageGIF_0002.gif,
// ImageJPEG_0003.jpg in the image group. Every analyser with a signature search owns one; it is
// saved with the analyser's state (version 300), while its folders and files are saved with the
// folder map.
#include <cstdint>
#include <map>

#include "base/RefCounted.h"
#include "base/ResultCode.h"
#include "base/TreeWindow.h"
#include "fs/AnalysisContext.h"
#include "fs/FolderItem.h"
#include "fs/FolderMap.h"
#include "fs/RunList.h"
#include "io/Archive.h"

namespace bravik {

class SignatureSearch;

class FoundByTypeCollection {
 public:
  // A group folder's id in the folder map: -(group folder id) - 17 in 32-bit arithmetic, so
  // folder number n of the library (id 0x80000000 + n) is 0x7FFFFFEF - n.
  static std::uint32_t groupFolderMapId(std::uint32_t groupFolderId) {
    return static_cast<std::uint32_t>(0u - groupFolderId - 17u);
  }

  // Files one found file of `typeId`: its content is `sectors` (absolute sectors of the volume,
  // in order) and `size` bytes long. Creates the pseudo-folder after `anchor` (kTreeLast: at
  // the end of the top level) and the type's group folder when they do not exist yet; names the
  // file after the type and the group's counter; adds it as deleted under the exclusive tree
  // lock, and tells the main window when the file list shows the group. rc::Ok also when the
  // library does not name the type (nothing is added); kTreeItemFailed when a folder's
  // tree item cannot be made.
  ResultCode addFoundFile(const SignatureSearch& library, std::int32_t typeId,
                          const RunList& sectors, std::uint64_t size, AnalysisContext& context,
                          TreeItem anchor);

  // The record of the analyser's state: version 300, the file counter, each group's id and
  // counter, 0.
  ResultCode save(ArchiveWriter& out) const;
  // Reads the record and re-binds to the folders that the folder map restored (the pseudo-folder
  // and the group folders, with their tree items). rc::UnsupportedVersion for another version.
  ResultCode load(ArchiveReader& in, FolderMap& folders);
  // Lets go of the folders and drops the groups and counters' records (the file counter stays).
  void clear();

  std::uint32_t fileCounter() const { return fileCounter_; }

 private:
  struct Group {
    TreeItem item = 0;
    Ref<FolderItem> folder;
    std::uint32_t counter = 0;
  };
  // Folders of the library's type tree may lie inside other folders; this many levels at most.
  static constexpr int kMaxGroupDepth = 16;

  // The pseudo-folder, made after `anchor` when it does not exist yet; false when its tree item
  // cannot be made.
  bool ensurePseudoFolder(AnalysisContext& context, TreeItem anchor, std::uint64_t now);
  // The record of the group folder that holds `memberId` (a type id or a folder id) in the
  // library's type tree, made with its folder (under the group of the folder that holds it, or
  // under the pseudo-folder) when there is none yet; null when the library puts the member in
  // no folder or the folder cannot be made.
  Group* findOrCreateGroup(const SignatureSearch& library, std::int32_t memberId,
                           AnalysisContext& context, std::uint64_t now, int depth);

  TreeItem pseudoItem_ = 0;
  Ref<FolderItem> pseudoFolder_;
  std::uint32_t fileCounter_ = 0;
  std::map<std::uint32_t, Group> groups_;  // by group folder id
};

}  // namespace bravik
