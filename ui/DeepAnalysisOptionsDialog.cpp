/*
 * Builds the options tree and writes it back. The constructor checks the stored unchecked ids and
 * adds a tristate root. addTypeTree turns the library's flat folder–member links into nested
 * folder items holding type items. The two record-search items sit beside the root, not under it.
 * Every type and folder item keeps its settings id under kIdRole, and accept walks the whole tree
 * to collect the ids of unchecked items. The records and recycle pointers stay null on a raw
 * volume, and both the constructor and accept test for that.
 */
#include "ui/DeepAnalysisOptionsDialog.h"

#include <QDialogButtonBox>
#include <QMimeDatabase>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "app/settings/SettingsStore.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "signatures/SignatureLibrary.h"
#include "ui/Icons.h"

namespace bravik::ui {

namespace {

// accept reads the id back from this role with toUInt, so every item that takes part in the
// settings must set it.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr std::uint32_t kRootId = 0xFFFFFFFFu;  // -1
// Folder levels of the type tree followed (the library's tree is flat; a loop must not hang).
constexpr int kMaxFolderDepth = 8;

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

// The desktop's icon for files with `extension` (with or without the dot).
QIcon extensionIcon(QString extension) {
  // The desktop lookup needs a bare suffix; an empty one skips the lookup and gets image 0.
  if (extension.startsWith('.')) extension.remove(0, 1);
  if (extension.isEmpty()) return imageIcon(0);
  // A dummy name such as "x.pdf" lets MatchExtension resolve the type from the suffix alone,
  // without touching any file.
  const QMimeType type =
      QMimeDatabase().mimeTypeForFile("x." + extension, QMimeDatabase::MatchExtension);
  // Tries the type's own theme icon, then its generic icon, then image 0.
  return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), imageIcon(0)));
}

QTreeWidgetItem* checkItem(QTreeWidgetItem* parent, const QString& label, std::uint32_t id,
                           const std::set<std::uint32_t>& unchecked) {
  auto* item = new QTreeWidgetItem(parent, {label});
  // ItemIsAutoTristate makes Qt show a parent as checked, unchecked or partial from its children,
  // and pushes a parent's check down to them.
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
  item->setData(0, kIdRole, id);
  // Items start checked; only ids found in the stored list start unchecked.
  item->setCheckState(0, unchecked.count(id) != 0 ? Qt::Unchecked : Qt::Checked);
  return item;
}

// Link members are signed. Their unsigned value at or above kFolderIdBase names a folder, so a
// negative member such as -1 (0xFFFFFFFF) always counts as a folder.
bool isFolderId(std::int32_t member) {
  return static_cast<std::uint32_t>(member) >= sigprobe::kFolderIdBase;
}

}  // namespace

DeepAnalysisOptionsDialog::DeepAnalysisOptionsDialog(SettingsStore& settings,
                                                     const SignatureLibrary* library,
                                                     bool rawVolume, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName("deepAnalysisOptionsDialog");
  setWindowTitle(text(TextId::DeepOptionsTitle));
  tree_ = new QTreeWidget(this);
  tree_->setObjectName("1078");
  tree_->setHeaderHidden(true);
  const std::vector<std::uint32_t> stored = settings.cpdarrNotSelFileTypes();
  const std::set<std::uint32_t> unchecked(stored.begin(), stored.end());
  // Unchecking the root stores kRootId among the unchecked ids.
  QTreeWidgetItem* root = checkItem(tree_->invisibleRootItem(), text(TextId::AllFileTypes), kRootId, unchecked);
  root->setIcon(0, imageIcon(5));
  if (library && library->isBound()) addTypeTree(root, *library);
  root->setExpanded(true);
  // On a raw volume these items are never made, so records_ and recycle_ stay null.
  if (!rawVolume) {
    records_ = new QTreeWidgetItem(tree_, {text(TextId::SearchLostRecords)});
    recycle_ = new QTreeWidgetItem(tree_, {text(TextId::SearchRecycleRecords)});
    records_->setIcon(0, imageIcon(3));
    recycle_->setIcon(0, imageIcon(6));
    // These two get neither tristate nor an id role; accept skips them by pointer.
    for (QTreeWidgetItem* item : {records_, recycle_}) item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    records_->setCheckState(0, settings.bExtSearchFRecords() ? Qt::Checked : Qt::Unchecked);
    recycle_->setCheckState(0, settings.bExtSearchRecBin() ? Qt::Checked : Qt::Unchecked);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &DeepAnalysisOptionsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_);
  layout->addWidget(buttons);
  resize(420, 480);
}

void DeepAnalysisOptionsDialog::addTypeTree(QTreeWidgetItem* root, const SignatureLibrary& library) {
  const std::vector<std::uint32_t> stored = settings_.cpdarrNotSelFileTypes();
  const std::set<std::uint32_t> unchecked(stored.begin(), stored.end());
  // Members of each folder in the table's order; the folders nobody holds are the top level,
  // in the order they first appear.
  std::map<std::uint32_t, std::vector<std::int32_t>> members;
  std::vector<std::uint32_t> folders;
  std::set<std::uint32_t> held;
  for (const sigprobe::TreeLink& link : library.typesTree()) {
    // The first sighting of a folder id fixes its place in the top-level order.
    if (members.find(link.folderId) == members.end()) folders.push_back(link.folderId);
    members[link.folderId].push_back(link.memberId);
    // A folder listed as another folder's member is held, so it is not placed at the top level.
    if (isFolderId(link.memberId)) held.insert(static_cast<std::uint32_t>(link.memberId));
  }
  std::map<std::int32_t, const sigprobe::TypeInfo*> types;
  // If a type id appears twice, the later entry replaces the earlier one.
  for (const sigprobe::TypeInfo& type : library.types()) types[type.typeId] = &type;

  struct Pending {
    QTreeWidgetItem* parent;
    std::uint32_t folder;
    int depth;
  };
  std::vector<Pending> pending;
  // Pushing in reverse onto a last-in-first-out stack pops the first-seen folder first, so the
  // top-level items keep the table's order.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    if (held.count(*it) == 0) pending.push_back({root, *it, 0});
  while (!pending.empty()) {
    const Pending at = pending.back();
    pending.pop_back();
    const char* name = library.folderName(at.folder);
    // A folder with no name gets an empty label instead of a crash on null.
    QTreeWidgetItem* folderItem = checkItem(at.parent, QString::fromUtf8(name ? name : ""), at.folder, unchecked);
    const sigprobe::FolderInfo* info = library.folderInfo(at.folder);
    // The folder's icon comes from its iconExtension when it has one, otherwise from image 1.
    folderItem->setIcon(0, info && info->iconExtension ? extensionIcon(QString::fromUtf8(info->iconExtension))
                                                       : imageIcon(1));
    for (const std::int32_t member : members[at.folder]) {
      if (isFolderId(member)) {
        // The depth cap stops a folder that contains itself, directly or through others, after
        // kMaxFolderDepth levels. A folder reached twice gets an item each time. Sub-folders are
        // added only when popped, so they come after the folder's types.
        if (at.depth < kMaxFolderDepth)
          pending.push_back({folderItem, static_cast<std::uint32_t>(member), at.depth + 1});
        continue;
      }
      const auto type = types.find(member);
      // A member with no type entry is left out without a message.
      if (type == types.end()) continue;
      const char* display = library.displayName(member);
      QTreeWidgetItem* typeItem = checkItem(folderItem, QString::fromUtf8(display ? display : ""),
                                            static_cast<std::uint32_t>(member), unchecked);
      // Only the first extension entry sets the icon. A missing or empty entry passes an empty
      // string, and extensionIcon falls back to image 0 for it.
      const sigprobe::ExtensionEntry* extension = type->second->extensions;
      typeItem->setIcon(0, extensionIcon(extension && extension->length != 0 && extension->text
                                             ? QString::fromUtf8(extension->text)
                                             : QString()));
    }
  }
}

void DeepAnalysisOptionsDialog::accept() {
  std::vector<std::uint32_t> unchecked;
  // This visits every item, the root and folders included. A folder shown as Unchecked has all its
  // members unchecked, so its id is stored along with theirs; a partly checked folder's id is not.
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    QTreeWidgetItem* item = *it;
    if (item == records_ || item == recycle_ || item->checkState(0) != Qt::Unchecked) continue;
    const std::uint32_t id = item->data(0, kIdRole).toUInt();
    // A type listed under two folders has two items; this find keeps only one copy of its id.
    if (std::find(unchecked.begin(), unchecked.end(), id) == unchecked.end()) unchecked.push_back(id);
  }
  // Replaces the whole stored list, so an id checked again drops out of it.
  settings_.setCpdarrNotSelFileTypes(std::move(unchecked));
  // On a raw volume both pointers are null, so the stored search flags stay as they were.
  if (records_) settings_.setBExtSearchFRecords(records_->checkState(0) == Qt::Checked);
  if (recycle_) settings_.setBExtSearchRecBin(recycle_->checkState(0) == Qt::Checked);
  QDialog::accept();
}

}  // namespace bravik::ui
