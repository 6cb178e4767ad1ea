#pragma once

#include <QStyledItemDelegate>

// Rows of a fixed height, each indented by its level (Qt::UserRole + 1, in steps of 8 pixels).
class ListRows : public QStyledItemDelegate {
 public:
  static constexpr int LevelRole = Qt::UserRole + 1;
  ListRows(int rowHeight, QObject* parent) : QStyledItemDelegate(parent), rowHeight_(rowHeight) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  int rowHeight_;
};
