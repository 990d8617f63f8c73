#pragma once
// The report of an operation that had problems: its lines in a read-only text field, with a
// button that copies the whole text to the clipboard. The dialog opens as wide as its longest
// line and as high as its lines, within nine tenths of the screen.
#include <QDialog>

class QPlainTextEdit;

namespace bravik::ui {

class ReportDialog : public QDialog {
  Q_OBJECT

 public:
  ReportDialog(const QString& text, const QString& caption, QWidget* parent = nullptr);

  // Copies the whole text to the clipboard, keeping the user's selection in the field.
  void copyAll();

 private:
  QSize fittingSize(const QString& text) const;

  QPlainTextEdit* text_;
};

}  // namespace bravik::ui
