/*
 * Shows the device list's tree in a dialog and returns the descriptor of the entry the user picks.
 * The device list fills a headless tree model, and fill copies that model into the visible
 * QTreeWidget, storing each model item's handle on its widget item so that a selection maps back
 * to a descriptor through DescriptorOf. The model also keeps the selection, so each refill (after
 * Refresh, a watcher's refresh, or a partition the search panel admits) reselects the entry chosen
 * before. OK, a double-click or an opened image file store the chosen descriptor and accept; done
 * ends any search of the panel before the dialog closes.
 */
#include "ui/DriveDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "base/HeadlessTreeWindow.h"
#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "partitions/DeviceList.h"
#include "platform/UserRights.h"
#include "ui/DeviceIcons.h"
#include "ui/DeviceListWatcher.h"
#include "ui/DiskImageChooser.h"

namespace bravik::ui {

namespace {

// Data role holding the model's TreeItem handle on each widget item; itemOf reads it back.
constexpr int kItemRole = Qt::UserRole + 1;
// The device tree is two levels deep; the copy stops at this many items all the same.
constexpr int kMaxItems = 100000;

// A null widget (no current item) gives 0, which selectedDescriptor treats as no entry.
TreeItem itemOf(const QTreeWidgetItem* widget) {
  return widget ? widget->data(0, kItemRole).value<quintptr>() : 0;
}

// A flat push button that looks like a link: blue, underlined, with the pointing hand.
QPushButton* linkButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFlat(true);
  // Without autoDefault the link never becomes the dialog's default button, so Enter does not
  // press it while it has focus.
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  QFont font = button->font();
  font.setUnderline(true);
  button->setFont(font);
  button->setStyleSheet("QPushButton { color: rgb(0, 0, 255); border: none; text-align: left; }");
  return button;
}

}  // namespace

// Everything the dialog keeps. The widget pointers point at children created with the dialog as
// parent, and `devices` is the caller's list, which must outlive the dialog.
struct DriveDialog::State {
  explicit State(DeviceList& list) : devices(list) {}
  DeviceList& devices;
  // The tree as the device list fills it; the widget shows a copy.
  HeadlessTreeWindow model;
  SettingsStore* settings = nullptr;
  // Set only by onOk and onOpenImage, just before accept; stays null when the dialog is cancelled.
  Ref<SourceInfo> chosen;
  QTreeWidget* tree = nullptr;
  QPushButton* ok = nullptr;
  QLabel* nothingFound = nullptr;  // why the tree lists nothing, and what to do
  QPushButton* openImage = nullptr;
  QPushButton* search = nullptr;
  DriveSearchPanel* searchPanel = nullptr;
  QVBoxLayout* layout = nullptr;
  // Read by the first showEvent that sees it set, so each setStartSearchOnShow(true) starts at
  // most one search.
  bool searchOnShow = false;
};

DriveDialog::DriveDialog(DeviceList& devices, QWidget* parent, const QString& okText,
                         const QString& title)
    : QDialog(parent), state_(std::make_unique<State>(devices)) {
  setWindowTitle(title.isEmpty() ? QString::fromStdString(resourceText(TextId::SelectDrive)) : title);
  auto* layout = new QVBoxLayout(this);
  state_->layout = layout;

  state_->tree = new QTreeWidget(this);
  state_->tree->setObjectName("1124");
  state_->tree->setHeaderHidden(true);
  state_->tree->setColumnCount(1);
  state_->tree->setSelectionMode(QAbstractItemView::SingleSelection);
  state_->tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  state_->tree->setUniformRowHeights(true);
  state_->tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  state_->tree->header()->setStretchLastSection(false);
  state_->tree->setMinimumSize(420, 260);
  layout->addWidget(state_->tree);
  state_->nothingFound = new QLabel(this);
  state_->nothingFound->setObjectName("nothingFound");
  state_->nothingFound->setWordWrap(true);
  state_->nothingFound->hide();
  layout->addWidget(state_->nothingFound);

  state_->openImage = linkButton(QString::fromStdString(resourceText(TextId::OpenDiskImageLink)), this);
  state_->openImage->setObjectName("1137");
  layout->addWidget(state_->openImage, 0, Qt::AlignLeft);
  state_->search = linkButton(QString::fromStdString(resourceText(TextId::SearchLostPartitionsLink)), this);
  state_->search->setObjectName("1127");
  state_->search->hide();
  layout->addWidget(state_->search, 0, Qt::AlignLeft);

  auto* row = new QHBoxLayout;
  auto* refresh = new QPushButton(QString::fromStdString(resourceText(TextId::Refresh)), this);
  refresh->setObjectName("refresh");
  refresh->setAutoDefault(false);
  row->addWidget(refresh);
  row->addStretch(1);
  // Only Cancel goes through the box's rejected signal; OK is connected directly to onOk, which
  // accepts only when the selected item has a descriptor.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  state_->ok = buttons->button(QDialogButtonBox::Ok);
  state_->ok->setObjectName("1");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
  row->addWidget(buttons);
  layout->addLayout(row);

  // Image creation names its own OK button and has no use for an image file as the source.
  if (!okText.isEmpty()) {
    state_->ok->setText(okText);
    state_->openImage->hide();
    // Disabled as well as hidden, because showWhyEmpty checks isEnabled to decide whether to
    // suggest opening an image file.
    state_->openImage->setEnabled(false);
  }

  // currentItemChanged would also fire while fill clears and rebuilds the tree, but fill blocks
  // the tree's signals and calls onCurrentChanged itself at the end.
  connect(state_->tree, &QTreeWidget::currentItemChanged, this, [this] { onCurrentChanged(); });
  connect(state_->tree, &QTreeWidget::itemDoubleClicked, this, [this] { onDoubleClicked(); });
  connect(state_->ok, &QPushButton::clicked, this, [this] { onOk(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(state_->openImage, &QPushButton::clicked, this, [this] { onOpenImage(); });
  connect(refresh, &QPushButton::clicked, this, [this] { onRefresh(); });
  connect(state_->search, &QPushButton::clicked, this, [this] { onSearch(); });

  // The first fill selects nothing new; preselect refills later with the entry to select.
  fill(nullptr);
}

DriveDialog::~DriveDialog() = default;

void DriveDialog::preselect(const SourceInfo* entry) { fill(entry); }

void DriveDialog::setSettings(SettingsStore* settings) { state_->settings = settings; }

void DriveDialog::follow(DeviceListWatcher& watcher) {
  // Refills with no entry, so the model's remembered selection is kept across the refresh.
  connect(&watcher, &DeviceListWatcher::refreshed, this, [this] { fill(nullptr); });
}

Ref<SourceInfo> DriveDialog::chosen() const { return state_->chosen; }

void DriveDialog::enableSearch(DriveSearchContext context) {
  // A second call does nothing: the dialog has one panel, with the first context.
  if (state_->searchPanel) return;
  state_->searchPanel = new DriveSearchPanel(state_->devices, std::move(context), this);
  // The group sits between the tree and the links.
  state_->layout->insertWidget(1, state_->searchPanel);
  state_->search->show();
  // Each partition the search admits refills the tree so that it shows at once, keeping the
  // selection.
  connect(state_->searchPanel, &DriveSearchPanel::partitionAdded, this, [this] { fill(nullptr); });
}

void DriveDialog::setStartSearchOnShow(bool start) { state_->searchOnShow = start; }

void DriveDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!state_->searchOnShow) return;
  // Cleared before the deferred start, so a later show of the same dialog does not search again.
  state_->searchOnShow = false;
  // Once shown, so that the search dialog opens over this one; with no search the command ends
  // as if cancelled.
  QTimer::singleShot(0, this, [this] {
    // startSearch gives false when the user cancels the choice or the disk cannot be opened;
    // reject then ends the dialog with no chosen entry.
    if (!state_->searchPanel || !state_->searchPanel->startSearch()) {
      hide();
      reject();
      return;
    }
    fill(nullptr);
  });
}

void DriveDialog::done(int result) {
  // A search still running ends with the dialog.
  if (state_->searchPanel) state_->searchPanel->leaveSearch();
  QDialog::done(result);
}

void DriveDialog::fill(const SourceInfo* select) {
  // Without an entry to select, the fill keeps the one selected before.
  state_->devices.FillTree(state_->model, select);
  QTreeWidget& tree = *state_->tree;
  // Blocks the tree's signals while it is cleared and rebuilt, so that onCurrentChanged does not
  // write a half-built or empty selection back into the model.
  const QSignalBlocker quiet(tree);
  tree.clear();
  QTreeWidgetItem* current = nullptr;
  // Shared by every level of the recursion below.
  int copied = 0;
  // Copies the children of `parent` (kTreeRoot for the top level) under `widgetParent`.
  auto copyChildren = [&](auto& self, TreeItem parent, QTreeWidgetItem* widgetParent) -> void {
    // Because `copied` is shared, once it reaches kMaxItems no level starts another item, at any
    // depth.
    for (TreeItem item = state_->model.firstChild(parent); item != 0 && copied < kMaxItems;
         item = state_->model.nextSibling(item), ++copied) {
      auto* widget = widgetParent ? new QTreeWidgetItem(widgetParent) : new QTreeWidgetItem(&tree);
      widget->setText(0, QString::fromStdString(state_->model.itemText(item)));
      widget->setData(0, kItemRole, QVariant::fromValue<quintptr>(item));
      const SourceInfo* descriptor = state_->devices.DescriptorOf(state_->model, item);
      int image = 0, selectedImage = 0;
      state_->model.itemImages(item, image, selectedImage);
      // Entries whose descriptor is a disk image get the image-file icon; every other entry gets
      // the device icon for the model's image index.
      widget->setIcon(0, descriptor && descriptor->Kind() == SourceKind::Image ? diskImageIcon()
                                                                              : deviceIcon(image));
      // Remembers the widget of the model's selected item, which FillTree set from `select` or
      // kept from before.
      if (item == state_->model.selected()) current = widget;
      self(self, item, widget);
    }
  };
  copyChildren(copyChildren, kTreeRoot, nullptr);
  // The tree is short: every group stays open, so every entry is in view.
  tree.expandAll();
  // Reads the device list rather than the tree, so an entry counts only when the list reports it
  // present or it is an opened image.
  showWhyEmpty();
  // When no item is selected, the tree has no current item after clear, so onCurrentChanged
  // disables OK and passes 0 to the model.
  if (current) {
    tree.setCurrentItem(current);
    tree.scrollToItem(current);
  }
  // Called directly because the signals were blocked: it brings the model's selection and OK's
  // enabled state in line with the rebuilt tree.
  onCurrentChanged();
}

void DriveDialog::showWhyEmpty() {
  const DeviceList& devices = state_->devices;
  // True when an image is open, or when a volume or disk is reported present; devices that are
  // listed but absent do not count.
  const bool anything =
      !devices.images().empty() ||
      std::any_of(devices.volumes().begin(), devices.volumes().end(),
                  [&devices](const Ref<VolumeInfo>& v) { return devices.isPresent(*v); }) ||
      std::any_of(devices.disks().begin(), devices.disks().end(),
                  [&devices](const Ref<DiskInfo>& d) { return devices.isPresent(*d); });
  if (anything) {
    state_->nothingFound->hide();
    return;
  }
  // Usually the missing rights to read devices; an image file can be opened all the same.
  const std::uint32_t why = platform::runningAsRoot() ? TextId::NoDevicesAsRoot : TextId::NoDevicesWithoutRights;
  QString text = QString::fromStdString(resourceText(why));
  // The hint about opening an image is added only while that link is enabled, which is not the
  // case when a custom OK text was given.
  if (state_->openImage->isEnabled()) text += " " + QString::fromStdString(resourceText(TextId::NoDevicesOpenImage));
  state_->nothingFound->setText(text);
  state_->nothingFound->show();
}

SourceInfo* DriveDialog::selectedDescriptor() const {
  const TreeItem item = itemOf(state_->tree->currentItem());
  // Items that DescriptorOf maps to nothing, such as group items, also give null, which keeps OK
  // disabled on them.
  return item ? state_->devices.DescriptorOf(state_->model, item) : nullptr;
}

void DriveDialog::onCurrentChanged() {
  // The model remembers the selection, so that a refill keeps it.
  state_->model.select(itemOf(state_->tree->currentItem()));
  state_->ok->setEnabled(selectedDescriptor() != nullptr);
}

void DriveDialog::onOk() {
  SourceInfo* descriptor = selectedDescriptor();
  if (!descriptor) return;
  // Wraps the raw descriptor in a shared Ref before accepting, so the caller receives it through
  // chosen().
  state_->chosen = Ref<SourceInfo>::share(descriptor);
  accept();
}

void DriveDialog::onDoubleClicked() {
  if (selectedDescriptor()) onOk();
}

void DriveDialog::onOpenImage() {
  // A null result leaves the dialog open.
  Ref<ImageInfo> image = chooseDiskImage(this, state_->devices, state_->settings);
  if (!image) return;
  // The refill selects the image's entry when the tree lists it; `chosen` is set from the image
  // itself, not from the tree's selection.
  fill(image.get());
  state_->chosen = image;
  accept();
}

void DriveDialog::onSearch() {
  if (!state_->searchPanel) return;
  const DriveSearchContext& context = state_->searchPanel->context();
  // A running analysis must stop before a search; any answer but Yes leaves both as they are.
  if (context.analysisRunning()) {
    if (prompter().messageBox(resourceText(TextId::StopAnalysisToSearch), resourceText(TextId::ProgramName),
                              MessageIcon::Question, MessageButtons::YesNo) != PromptAnswer::Yes)
      return;
    context.stopAnalysis();
  }
  // A started search refills the tree at once; partitions found later arrive through
  // partitionAdded.
  if (state_->searchPanel->startSearch()) fill(nullptr);
}

void DriveDialog::onRefresh() {
  // Enumerates the devices again; the refill passes no entry, so FillTree keeps the earlier
  // selection where it can.
  state_->devices.Refresh();
  fill(nullptr);
}

}  // namespace bravik::ui
