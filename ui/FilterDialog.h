#pragma once
// The advanced filter's dialog: the deletion state, the name masks (the ten last used offered),
// and, in its advanced layout, a creation- or modification-date criterion (the last N days, or
// between two dates), a size of at least or at most so many KB, and whether empty folders are
// hidden. It starts from the "AdvFilter" settings and stores them on OK; criteria() then holds
// what was chosen. Child widgets are named by their control ids (1088, 1089, ...).
#include <QDialog>

#include <cstdint>

#include "fs/FileFilter.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace bravik {
class SettingsStore;
}

namespace bravik::ui {

class FilterDialog : public QDialog {
  Q_OBJECT

 public:
  FilterDialog(SettingsStore& settings, QWidget* parent);

  // The criteria chosen, valid after OK.
  const FilterCriteria& criteria() const { return criteria_; }
  // The clock the "last N days" range is counted from (FILETIME; tests set it).
  void setNow(std::uint64_t now) { now_ = now; }

  void accept() override;

 private:
  void setAdvanced(bool advanced);
  void updateEnabled();

  SettingsStore& settings_;
  FilterCriteria criteria_;
  std::uint64_t now_ = 0;
  bool advanced_ = false;
  QRadioButton* deletedOnly_ = nullptr;
  QRadioButton* existingOnly_ = nullptr;
  QRadioButton* allFiles_ = nullptr;
  QComboBox* mask_ = nullptr;
  QPushButton* toggle_ = nullptr;
  QWidget* advancedPart_ = nullptr;
  QCheckBox* useDate_ = nullptr;
  QComboBox* dateKind_ = nullptr;
  QRadioButton* lastDays_ = nullptr;
  QRadioButton* between_ = nullptr;
  QSpinBox* days_ = nullptr;
  QDateEdit* date1_ = nullptr;
  QDateEdit* date2_ = nullptr;
  QCheckBox* useSize_ = nullptr;
  QComboBox* sizeKind_ = nullptr;
  QSpinBox* sizeKb_ = nullptr;
  QCheckBox* hideEmpty_ = nullptr;
};

}  // namespace bravik::ui
