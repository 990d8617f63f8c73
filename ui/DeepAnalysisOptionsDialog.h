#pragma once
// The deep-analysis options: a tree of check boxes with the file types the signature library
// knows under "All file types" (its type folders with their icons, the types with the icons of
// their extensions), each checked unless its id is in cpdarrNotSelFileTypes (the root's id is
// -1), and, except for a raw volume, the searches for lost file records and for recycle-bin
// records. A folder shows checked, unchecked or partly checked from its members, and checking
// it checks them all. OK stores the ids of the unchecked items in cpdarrNotSelFileTypes and the
// two searches in bExtSearchFRecords and bExtSearchRecBin.
#include <QDialog>

#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

namespace bravik {
class SettingsStore;
class SignatureLibrary;
}  // namespace bravik

namespace bravik::ui {

class DeepAnalysisOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // `library` may be null or unbound: the tree then holds the root alone.
  DeepAnalysisOptionsDialog(SettingsStore& settings, const SignatureLibrary* library,
                            bool rawVolume, QWidget* parent);

  QTreeWidget* tree() const { return tree_; }
  void accept() override;

 private:
  void addTypeTree(QTreeWidgetItem* root, const SignatureLibrary& library);

  SettingsStore& settings_;
  QTreeWidget* tree_ = nullptr;
  QTreeWidgetItem* records_ = nullptr;
  QTreeWidgetItem* recycle_ = nullptr;
};

}  // namespace bravik::ui
