/*
 * Draws and measures list rows that start further right the deeper their level; sizeHint and paint
 * compute the same indent, so the hinted width covers the shift that paint applies.
 */
#include "list_rows.h"

namespace {
constexpr int kIndentStep = 8;
}

QSize ListRows::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setWidth(size.width() + index.data(LevelRole).toInt() * kIndentStep);
  size.setHeight(rowHeight_);
  return size;
}

void ListRows::paint(QPainter* painter, const QStyleOptionViewItem& option,
                     const QModelIndex& index) const {
  QStyleOptionViewItem indented = option;
  indented.rect.setLeft(option.rect.left() + index.data(LevelRole).toInt() * kIndentStep);
  QStyledItemDelegate::paint(painter, indented, index);
}
