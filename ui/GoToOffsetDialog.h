#pragma once
// The sector viewer's Go to dialog: one field that takes a decimal or hexadecimal offset (see
// io/GoToOffset.h), starting with the caret as "%llXh", all selected. OK with an empty field
// says so and keeps the dialog open.
#include <QDialog>

#include <cstdint>

namespace bravik::ui {

class NumericEdit;

class GoToOffsetDialog : public QDialog {
  Q_OBJECT

 public:
  GoToOffsetDialog(QWidget* parent, std::uint64_t caret);
  QString offsetText() const;
  NumericEdit* field() const { return field_; }
  void accept() override;

 private:
  NumericEdit* field_;
};

}  // namespace bravik::ui
