/*
 * Lets the user pick a disk, a range on it and the file-system kinds to look for. The disks live
 * in State, each with its own remembered range; when the selection changes, keepRange stores the
 * edited range of the disk being left and showDisk loads the new one, so switching back and forth
 * keeps each disk's edits. The three action buttons all go through finish, which settles the
 * current disk's range and ends exec() with that button's result code. After exec(), current(),
 * scanFlags() and newSearch() read the final state.
 */
#include "ui/PartitionSearchDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

#include "base/TextFormat.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik::ui {

namespace {

// The kinds in the order of their bits in dwScanFS: 0x01 NTFS ... 0x10 the HFS family.
constexpr std::uint32_t kKindTexts[] = {TextId::SearchKindNtfs, TextId::SearchKindFat32, TextId::SearchKindFat16,
                                        TextId::SearchKindFat12, TextId::SearchKindHfs};

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

// A spin box for start or length with one decimal place, never below 0; showDisk sets its maximum
// for each disk.
QDoubleSpinBox* numberEdit(const char* id, QWidget* parent) {
  auto* edit = new QDoubleSpinBox(parent);
  edit->setObjectName(id);
  edit->setDecimals(1);
  edit->setMinimum(0);
  return edit;
}

}  // namespace

// current is the index on show, -1 until showDisk accepts one; the widget pointers are owned by
// the dialog through Qt parenting.
struct PartitionSearchDialog::State {
  std::vector<PartitionSearchDisk> disks;
  int current = -1;
  QComboBox* diskList = nullptr;
  QDoubleSpinBox* start = nullptr;
  QDoubleSpinBox* length = nullptr;
  QLabel* size = nullptr;
  QLabel* startUnit = nullptr;
  QLabel* lengthUnit = nullptr;
  QLabel* lowerEnd = nullptr;
  QComboBox* kinds = nullptr;
  QStandardItemModel* kindModel = nullptr;
  QCheckBox* fresh = nullptr;
};

PartitionSearchDialog::PartitionSearchDialog(std::vector<PartitionSearchDisk> disks, int preselected,
                                             std::uint32_t scanFlags, bool showDiskLog, QWidget* parent)
    : QDialog(parent), state_(std::make_unique<State>()) {
  state_->disks = std::move(disks);
  setWindowTitle(text(TextId::PartitionSearchTitle));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);

  state_->diskList = new QComboBox(this);
  state_->diskList->setObjectName("1047");
  for (const PartitionSearchDisk& disk : state_->disks) state_->diskList->addItem(disk.text);
  form->addRow(text(TextId::SearchDiskLabel), state_->diskList);
  state_->size = new QLabel(this);
  state_->size->setObjectName("1044");
  form->addRow(text(TextId::SearchSizeLabel), state_->size);

  // Start and length, each with its unit beside it; the range begins at 0.
  auto numberRow = [&](QDoubleSpinBox*& edit, QLabel*& unit, const char* editId, const char* unitId) {
    auto* row = new QHBoxLayout;
    edit = numberEdit(editId, this);
    unit = new QLabel(this);
    unit->setObjectName(unitId);
    row->addWidget(edit, 1);
    row->addWidget(unit);
    return row;
  };
  form->addRow(text(TextId::SearchStartLabel), numberRow(state_->start, state_->startUnit, "1031", "1058"));
  form->addRow(text(TextId::SearchLengthLabel), numberRow(state_->length, state_->lengthUnit, "1032", "1059"));
  state_->lowerEnd = new QLabel(this);
  state_->lowerEnd->setObjectName("1060");
  form->addRow(text(TextId::SearchLowerEndLabel), state_->lowerEnd);

  // The kinds as a drop-down of check boxes; its shown text lists the ticked ones.
  state_->kinds = new QComboBox(this);
  state_->kinds->setObjectName("1070");
  state_->kindModel = new QStandardItemModel(state_->kinds);
  for (std::size_t bit = 0; bit < std::size(kKindTexts); ++bit) {
    auto* item = new QStandardItem(text(kKindTexts[bit]));
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    // Row `bit` is ticked when that bit of scanFlags is set; e.g. 0x05 ticks NTFS (bit 0) and
    // FAT16 (bit 2).
    item->setData((scanFlags >> bit) & 1 ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    state_->kindModel->appendRow(item);
  }
  state_->kinds->setModel(state_->kindModel);
  form->addRow(text(TextId::SearchKindsLabel), state_->kinds);

  state_->fresh = new QCheckBox(text(TextId::NewSearch), this);
  state_->fresh->setObjectName("1046");
  layout->addWidget(state_->fresh);

  auto* buttons = new QHBoxLayout;
  auto* diskLog = new QPushButton(text(TextId::WriteDiskLog), this);
  diskLog->setObjectName("1118");
  // Only the range button is the default, so Enter starts a range search rather than the log or
  // the whole-disk action.
  diskLog->setAutoDefault(false);
  diskLog->setVisible(showDiskLog);
  buttons->addWidget(diskLog);
  buttons->addStretch(1);
  auto* ok = new QPushButton(text(TextId::SearchRangeButton), this);
  ok->setObjectName("1");
  ok->setDefault(true);
  auto* whole = new QPushButton(text(TextId::SearchWholeDiskButton), this);
  whole->setObjectName("1072");
  whole->setAutoDefault(false);
  auto* cancelBox = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  QPushButton* cancel = cancelBox->button(QDialogButtonBox::Cancel);
  cancel->setObjectName("2");
  cancel->setAutoDefault(false);
  buttons->addWidget(ok);
  buttons->addWidget(whole);
  buttons->addWidget(cancelBox);
  layout->addLayout(buttons);

  // keepRange runs first, while state_->current still names the disk being left, so its edits are
  // saved before showDisk overwrites the spin boxes.
  connect(state_->diskList, &QComboBox::currentIndexChanged, this, [this](int index) {
    keepRange();
    showDisk(index);
  });
  // The length never reaches past the disk's end.
  connect(state_->start, &QDoubleSpinBox::valueChanged, this,
          [this](double start) { state_->length->setMaximum(std::max(0.0, state_->start->maximum() - start)); });
  // The buttons end the dialog through finish rather than accept, so their distinct result codes
  // reach the return of exec().
  connect(ok, &QPushButton::clicked, this, [this] { finish(kSearchRange); });
  connect(whole, &QPushButton::clicked, this, [this] { finish(kSearchWholeDisk); });
  connect(diskLog, &QPushButton::clicked, this, [this] { finish(kWriteDiskLog); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // A preselection outside the list falls back to the first disk.
  const int first = preselected >= 0 && preselected < static_cast<int>(state_->disks.size()) ? preselected : 0;
  {
    // The blocker keeps this index change from running keepRange and showDisk during setup;
    // showDisk is then called once, directly.
    const QSignalBlocker quiet(state_->diskList);
    state_->diskList->setCurrentIndex(first);
  }
  showDisk(first);
}

PartitionSearchDialog::~PartitionSearchDialog() = default;

void PartitionSearchDialog::showDisk(int index) {
  // An index outside the list, including -1 from an emptied combo box, leaves the shown disk and
  // current unchanged.
  if (index < 0 || index >= static_cast<int>(state_->disks.size())) return;
  state_->current = index;
  const PartitionSearchDisk& disk = state_->disks[static_cast<std::size_t>(index)];
  const QString unit = text(disk.gigabytes ? TextId::UnitGb : TextId::UnitMb);
  state_->size->setText(QString::fromStdString(
      formatText(resourceText(disk.gigabytes ? TextId::SizeInGb : TextId::SizeInMb), {disk.maximum})));
  state_->startUnit->setText(unit);
  state_->lengthUnit->setText(unit);
  state_->lowerEnd->setText("0 " + unit);
  // The start's maximum is set before its value so that the value is not clamped to the previous
  // disk's size; setValue then fires valueChanged, which also updates the length's maximum.
  state_->start->setMaximum(disk.maximum);
  state_->start->setValue(disk.start);
  // Example: maximum 500, start 100 and end 300 give a length limit of 400 and a length of 200.
  state_->length->setMaximum(std::max(0.0, disk.maximum - disk.start));
  state_->length->setValue(std::max(0.0, disk.end - disk.start));
}

void PartitionSearchDialog::keepRange() {
  if (state_->current < 0) return;
  PartitionSearchDisk& disk = state_->disks[static_cast<std::size_t>(state_->current)];
  // The stored range is clamped to the disk; e.g. on a maximum of 500, a start of 450 with a
  // length of 80 keeps start 450 and end 500.
  disk.start = std::clamp(state_->start->value(), 0.0, disk.maximum);
  disk.end = std::clamp(disk.start + state_->length->value(), disk.start, disk.maximum);
}

void PartitionSearchDialog::finish(int result) {
  if (state_->current < 0) return;
  PartitionSearchDisk& disk = state_->disks[static_cast<std::size_t>(state_->current)];
  // The whole-disk button overrides the edited range with 0 to maximum; the range and log buttons
  // keep what was edited.
  if (result == kSearchWholeDisk) {
    disk.start = 0;
    disk.end = disk.maximum;
  } else {
    keepRange();
  }
  // done() makes exec() return `result`, one of the Result values.
  done(result);
}

const PartitionSearchDisk& PartitionSearchDialog::current() const {
  // A current of -1 is read as the first disk.
  return state_->disks[static_cast<std::size_t>(std::max(0, state_->current))];
}

int PartitionSearchDialog::currentIndex() const { return state_->current; }

std::uint32_t PartitionSearchDialog::scanFlags() const {
  std::uint32_t flags = 0;
  // Bit i of the result comes from row i, the order in which the rows were built from kKindTexts.
  for (int bit = 0; bit < state_->kindModel->rowCount(); ++bit)
    if (state_->kindModel->item(bit)->checkState() == Qt::Checked) flags |= 1u << bit;
  return flags;
}

bool PartitionSearchDialog::newSearch() const { return state_->fresh->isChecked(); }

}  // namespace bravik::ui
