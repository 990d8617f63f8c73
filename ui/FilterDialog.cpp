/*
 * Builds the filter dialog, loads its stored choices, and turns them into FilterCriteria on OK.
 * The widgets form a simple part and an advanced part, and the toggle button shows or hides the
 * advanced part through setAdvanced. Each change that matters re-runs updateEnabled, which enables
 * a control only when its checkbox and radio button apply. accept reads the widgets, converting
 * QDate to and from FILETIME day counts, then writes every choice back to the settings. now_ is
 * read once in the constructor and is both the starting date of the date edits and the base of the
 * "last N days" range.
 */
#include "ui/FilterDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/settings/SettingsStore.h"
#include "fs/FileTimeNow.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik::ui {

namespace {

// The upper limit of both spin boxes; stored values are clamped to it before they are shown.
constexpr int kMaxNumber = 9999999;
// The arrows change the size by 10 KB per step.
constexpr int kSizeStepKb = 10;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochDays = 134774;

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

// Dividing by kFileTimeDay gives whole days since 1601 and drops the time of day; a FILETIME of
// exactly kUnixEpochDays days gives 1970-01-01.
QDate dateOf(std::uint64_t filetime) {
  return QDate(1970, 1, 1).addDays(static_cast<qint64>(filetime / kFileTimeDay) - kUnixEpochDays);
}

// The inverse of dateOf, at midnight of the date. A date before 1601 gives a negative count, which
// is stored as 0; for any later date, dateOf(fileTimeOf(d)) == d.
std::uint64_t fileTimeOf(const QDate& date) {
  const qint64 days = QDate(1970, 1, 1).daysTo(date) + kUnixEpochDays;
  return days < 0 ? 0 : static_cast<std::uint64_t>(days) * kFileTimeDay;
}

// Each box runs from `minimum` to kMaxNumber and steps by `step`.
QSpinBox* numberBox(int minimum, int step, int value, const char* id, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(id);
  box->setRange(minimum, kMaxNumber);
  box->setSingleStep(step);
  // Text that is no number in range goes back to the previous value.
  box->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  box->setValue(value);
  return box;
}

}  // namespace

// now_ is read once here, so both the date edits and the "last N days" range count from the moment
// the dialog opened.
FilterDialog::FilterDialog(SettingsStore& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), now_(fileTimeNow()) {
  setObjectName("filterDialog");
  setWindowTitle(text(TextId::FilterTitle));
  deletedOnly_ = new QRadioButton(text(TextId::FilterDeletedOnly), this);
  deletedOnly_->setObjectName("1112");
  existingOnly_ = new QRadioButton(text(TextId::FilterExistingOnly), this);
  existingOnly_->setObjectName("1113");
  allFiles_ = new QRadioButton(text(TextId::FilterAllFiles), this);
  allFiles_->setObjectName("1114");
  mask_ = new QComboBox(this);
  mask_->setObjectName("1088");
  mask_->setEditable(true);
  // Typed masks are not added to the list; it is filled only from the stored masks, and accept
  // stores new ones.
  mask_->setInsertPolicy(QComboBox::NoInsert);
  // Empty stored masks are skipped, so the list holds no blank entry.
  for (const std::string& mask : settings.cpdslNameMasks())
    if (!mask.empty()) mask_->addItem(QString::fromStdString(mask));
  // Whatever masks are listed, the field starts as "*.*", which accept treats as no mask.
  mask_->setEditText("*.*");
  toggle_ = new QPushButton(">>", this);
  toggle_->setObjectName("1109");
  // Without this the toggle could become the default button while it has focus; Enter would then
  // flip the layout instead of pressing OK.
  toggle_->setAutoDefault(false);

  advancedPart_ = new QWidget(this);
  advancedPart_->setObjectName("1110");
  useDate_ = new QCheckBox(text(TextId::FilterUseDate), advancedPart_);
  useDate_->setObjectName("1089");
  dateKind_ = new QComboBox(advancedPart_);
  dateKind_->setObjectName("1097");
  dateKind_->addItems({text(TextId::FilterCreationTime), text(TextId::FilterModificationTime)});
  lastDays_ = new QRadioButton(text(TextId::FilterLastDays), advancedPart_);
  lastDays_->setObjectName("1090");
  between_ = new QRadioButton(text(TextId::FilterBetween), advancedPart_);
  between_->setObjectName("1091");
  days_ = numberBox(1, 1, 1, "1093", advancedPart_);
  date1_ = new QDateEdit(advancedPart_);
  date1_->setObjectName("1095");
  date2_ = new QDateEdit(advancedPart_);
  date2_->setObjectName("1096");
  for (QDateEdit* date : {date1_, date2_}) {
    date->setCalendarPopup(true);
    // Both dates start at today; stored non-zero dates replace them below.
    date->setDate(dateOf(now_));
  }
  useSize_ = new QCheckBox(text(TextId::FilterUseSize), advancedPart_);
  useSize_->setObjectName("1098");
  sizeKind_ = new QComboBox(advancedPart_);
  sizeKind_->setObjectName("1099");
  sizeKind_->addItems({text(TextId::FilterAtLeast), text(TextId::FilterAtMost)});
  sizeKb_ = numberBox(0, kSizeStepKb, 10, "1032", advancedPart_);
  hideEmpty_ = new QCheckBox(text(TextId::FilterHideEmptyFolders), advancedPart_);
  hideEmpty_->setObjectName("1108");

  auto* grid = new QGridLayout(advancedPart_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(useDate_, 0, 0);
  grid->addWidget(dateKind_, 0, 1, 1, 3);
  grid->addWidget(lastDays_, 1, 0);
  grid->addWidget(days_, 1, 1);
  grid->addWidget(new QLabel(text(TextId::FilterDays), advancedPart_), 1, 2);
  grid->addWidget(between_, 2, 0);
  grid->addWidget(date1_, 2, 1);
  grid->addWidget(new QLabel(text(TextId::FilterAnd), advancedPart_), 2, 2);
  grid->addWidget(date2_, 2, 3);
  grid->addWidget(useSize_, 3, 0);
  grid->addWidget(sizeKind_, 3, 1);
  grid->addWidget(sizeKb_, 3, 2);
  grid->addWidget(new QLabel(text(TextId::FilterKb), advancedPart_), 3, 3);
  grid->addWidget(hideEmpty_, 4, 0, 1, 4);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &FilterDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(mask_, 1);
  nameRow->addWidget(toggle_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(deletedOnly_);
  layout->addWidget(existingOnly_);
  layout->addWidget(allFiles_);
  layout->addWidget(new QLabel(text(TextId::FilterNameMask), this));
  layout->addLayout(nameRow);
  layout->addWidget(advancedPart_);
  layout->addWidget(buttons);
  // The dialog takes its size from its contents, so it shrinks and grows as the advanced part is
  // hidden and shown.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The stored choices.
  if (settings.bFilterDeletedOnly())
    deletedOnly_->setChecked(true);
  else if (settings.bFilterNotDeletedOnly())
    existingOnly_->setChecked(true);
  else
    allFiles_->setChecked(true);
  // If both deletion flags are stored as set, the deleted-only choice wins, because it is tested
  // first.
  useDate_->setChecked(settings.bFilterUseDate());
  // Any stored value other than 1 selects the first entry, the creation time.
  dateKind_->setCurrentIndex(settings.nFilterDateType() == 1 ? 1 : 0);
  (settings.nFilterDateRadio() == 0 ? lastDays_ : between_)->setChecked(true);
  // The stored day count is clamped to 1..kMaxNumber: 0 shows as 1, and 10000000 shows as 9999999.
  days_->setValue(static_cast<int>(std::min<std::uint32_t>(std::max(settings.dwFilterDateDays(), 1u), kMaxNumber)));
  // A stored 0 means no date, so the edit keeps today.
  if (settings.qwFilterDate1() != 0) date1_->setDate(dateOf(settings.qwFilterDate1()));
  if (settings.qwFilterDate2() != 0) date2_->setDate(dateOf(settings.qwFilterDate2()));
  useSize_->setChecked(settings.bFilterUseSize());
  sizeKind_->setCurrentIndex(settings.nFilterSizeType() == 1 ? 1 : 0);
  // Only the upper bound needs clamping, since the box starts at 0.
  sizeKb_->setValue(static_cast<int>(std::min<std::uint32_t>(settings.dwFilterSizeKb(), kMaxNumber)));
  hideEmpty_->setChecked(settings.bFilterHideEmptyFolders());

  // The two combo boxes are not connected, because they never change which controls are enabled.
  for (QAbstractButton* button : {static_cast<QAbstractButton*>(useDate_), static_cast<QAbstractButton*>(useSize_),
                                  static_cast<QAbstractButton*>(lastDays_), static_cast<QAbstractButton*>(between_)})
    connect(button, &QAbstractButton::toggled, this, &FilterDialog::updateEnabled);
  connect(toggle_, &QPushButton::clicked, this, [this] { setAdvanced(!advanced_); });
  // setAdvanced calls updateEnabled, so the enabled state is right before the dialog is first
  // shown.
  setAdvanced(settings.bFilterAdvanced());
}

void FilterDialog::setAdvanced(bool advanced) {
  advanced_ = advanced;
  advancedPart_->setVisible(advanced);
  toggle_->setText(advanced ? "<<" : ">>");
  updateEnabled();
}

void FilterDialog::updateEnabled() {
  // In the simple layout every advanced control is disabled. Empty folders can be hidden whenever
  // the advanced part is shown, whatever the checkboxes say.
  const bool date = advanced_ && useDate_->isChecked();
  dateKind_->setEnabled(date);
  lastDays_->setEnabled(date);
  between_->setEnabled(date);
  days_->setEnabled(date && lastDays_->isChecked());
  date1_->setEnabled(date && between_->isChecked());
  date2_->setEnabled(date && between_->isChecked());
  const bool size = advanced_ && useSize_->isChecked();
  sizeKind_->setEnabled(size);
  sizeKb_->setEnabled(size);
  hideEmpty_->setEnabled(advanced_);
}

void FilterDialog::accept() {
  // The mask is trimmed, and "*.*" or "*" becomes the empty mask, meaning every name matches.
  std::string mask = mask_->currentText().trimmed().toStdString();
  if (mask == "*.*" || mask == "*") mask.clear();
  // The simple layout leaves the date and the size out.
  const bool useDate = advanced_ && useDate_->isChecked();
  const bool useSize = advanced_ && useSize_->isChecked();
  // The range is worked out from whichever radio button is checked, even when the date criterion
  // is off; useDate decides whether it counts.
  const bool lastDays = lastDays_->isChecked();
  const std::uint32_t days = static_cast<std::uint32_t>(days_->value());
  // Both dates are taken at midnight, and the order of the two dates is not changed here.
  const FilterTimeRange range = lastDays ? lastDaysRange(now_, days)
                                         : betweenDaysRange(fileTimeOf(date1_->date()),
                                                            fileTimeOf(date2_->date()));
  // The size flag is true for the first entry of sizeKind_, the "at least" text.
  criteria_ = FilterCriteria::fromDialog(
      deletedOnly_->isChecked(), existingOnly_->isChecked(), mask, useDate,
      dateKind_->currentIndex(), range.from, range.to, useSize, sizeKind_->currentIndex() == 0,
      static_cast<std::uint32_t>(sizeKb_->value()), hideEmpty_->isChecked());

  // Only a real mask joins the stored list; the match-all forms were emptied above.
  if (!mask.empty()) settings_.addToCpdslNameMasks(mask, true);
  settings_.setBFilterDeletedOnly(deletedOnly_->isChecked());
  settings_.setBFilterNotDeletedOnly(existingOnly_->isChecked());
  // The raw checkbox states are stored, not the ones gated by advanced_, so choices made in the
  // advanced layout survive a use of the simple one.
  settings_.setBFilterUseDate(useDate_->isChecked());
  settings_.setNFilterDateType(dateKind_->currentIndex() == 1 ? 1 : 0);
  settings_.setNFilterDateRadio(lastDays ? 0 : 1);
  settings_.setDwFilterDateDays(days);
  // Both dates are stored even when "last N days" is chosen, so the dialog reopens with them.
  settings_.setQwFilterDate1(fileTimeOf(date1_->date()));
  settings_.setQwFilterDate2(fileTimeOf(date2_->date()));
  settings_.setBFilterUseSize(useSize_->isChecked());
  settings_.setNFilterSizeType(sizeKind_->currentIndex() == 1 ? 1 : 0);
  settings_.setDwFilterSizeKb(static_cast<std::uint32_t>(sizeKb_->value()));
  settings_.setBFilterHideEmptyFolders(hideEmpty_->isChecked());
  settings_.setBFilterAdvanced(advanced_);
  // criteria_ is set before the dialog closes, so criteria() is valid once exec returns Accepted.
  QDialog::accept();
}

}  // namespace bravik::ui
