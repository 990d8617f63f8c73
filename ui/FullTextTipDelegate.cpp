#include "ui/FullTextTipDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace bravik::ui {

bool FullTextTipDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid() ||
      index.data(Qt::ToolTipRole).isValid())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  const QString text = index.data(Qt::DisplayRole).toString();
  // The width the cell needs for its text (and icon, with the style's margins) against the
  // width it has.
  if (!text.isEmpty() && sizeHint(option, index).width() > view->visualRect(index).width()) {
    QToolTip::showText(event->globalPos(), text, view->viewport(), view->visualRect(index));
    return true;
  }
  QToolTip::hideText();
  event->ignore();
  return true;
}

}  // namespace bravik::ui
