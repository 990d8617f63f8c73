#pragma once
// Draws cells as the standard delegate does; a cell whose text does not fit its column shows
// the whole text as its tool tip (cells that fit show none, unless the model gives one).
#include <QStyledItemDelegate>

namespace bravik::ui {

class FullTextTipDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
};

}  // namespace bravik::ui
