/*
 * Shows the rows of a HistoryDialogLogic in a table and passes the chosen one back to be restored.
 * The table is filled once, in the constructor, in the order of logic_.rows(), so a table position
 * is also the row number the logic expects. Button, double click and Enter all end in
 * ZurueckholenClick, and the dialog closes as accepted only if the logic reports success.
 */
#include "history_dialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "dialog_place.h"
#include "window_font.h"

namespace {

using namespace history_layout;

// Returns the widget with its own type, so creating and placing fit in one expression.
template <typename W>
W* placed(W* widget, const Place& p) {
  widget->setGeometry(p.x, p.y, p.w, p.h);
  return widget;
}

QPushButton* button(QWidget* parent, const QString& caption, const Place& p) {
  auto* b = placed(new QPushButton(caption, parent), p);
  // Keeps a focused button from taking Enter as its click; Enter restores even when "Schließen"
  // has the focus.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TVerlauf::TVerlauf(HistoryDialogLogic& logic, QWidget* owner) : QDialog(owner), logic_(logic) {
  setObjectName(QStringLiteral("Verlauf"));
  setWindowTitle(QStringLiteral("Verlauf"));
  setFont(windowFont());
  setFixedSize(kClientWidth, kClientHeight);

  Heading = placed(new QLabel(this), kHeading);
  // A heading too wide for its label loses its middle, so start and end stay readable.
  Heading->setText(Heading->fontMetrics().elidedText(QString::fromStdString(logic_.heading()),
                                                     Qt::ElideMiddle, kHeading.w));
  List = placed(new QTreeWidget(this), kList);
  List->setRootIsDecorated(false);
  List->setAllColumnsShowFocus(true);
  List->setSelectionMode(QAbstractItemView::SingleSelection);
  QStringList columns;
  for (const std::string& c : HistoryDialogLogic::columns()) columns << QString::fromStdString(c);
  List->setHeaderLabels(columns);
  for (int i = 0; i < int(std::size(kColumnWidths)); ++i) List->setColumnWidth(i, kColumnWidths[i]);
  for (const HistoryRow& row : logic_.rows()) {
    QStringList cells;
    for (const std::string& c : row.cells) cells << QString::fromStdString(c);
    // Passing List appends the item, which keeps the order of the rows.
    auto* item = new QTreeWidgetItem(List, cells);
    item->setTextAlignment(0, Qt::AlignRight);
    item->setTextAlignment(5, Qt::AlignRight);
  }
  if (const auto first = logic_.firstRow())
    List->setCurrentItem(List->topLevelItem(static_cast<int>(*first)));
  Note = placed(new QLabel(QString::fromStdString(logic_.note()), this), kNote);
  Note->setWordWrap(true);
  Note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  Btn_zurueckholen = button(this, QStringLiteral("Zurückholen"), kZurueckholen);
  Btn_schliessen = button(this, QStringLiteral("Schließen"), kSchliessen);
  const auto showRestorable = [this] {
    Btn_zurueckholen->setEnabled(logic_.canRestore(highlighted()));
  };
  // The first row was made current before the signal is connected, so the button's first state has
  // to be set by hand. Both need the button to exist already.
  showRestorable();
  connect(List, &QTreeWidget::currentItemChanged, this, showRestorable);
  connect(List, &QTreeWidget::itemDoubleClicked, this, [this] { ZurueckholenClick(); });
  connect(Btn_zurueckholen, &QPushButton::clicked, this, [this] { ZurueckholenClick(); });
  connect(Btn_schliessen, &QPushButton::clicked, this, &QDialog::reject);
  List->setFocus();
}

std::optional<std::size_t> TVerlauf::highlighted() const {
  // Without a current item the index is -1, which becomes an empty result.
  const int row = List->indexOfTopLevelItem(List->currentItem());
  if (row < 0) return std::nullopt;
  return static_cast<std::size_t>(row);
}

void TVerlauf::ZurueckholenClick() {
  // On failure the dialog stays open, so another row can be tried.
  if (logic_.Zurueckholen(highlighted())) accept();
}

void TVerlauf::keyPressEvent(QKeyEvent* event) {
  // Enter, like a double click, gets past a disabled button, so the logic itself must judge the
  // row.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    ZurueckholenClick();
    return;
  }
  QDialog::keyPressEvent(event);  // Escape: reject()
}

void TVerlauf::showEvent(QShowEvent* event) {
  // Later showings keep the place the user gave the dialog.
  if (!placed_) standInOwnersMiddle(*this);
  placed_ = true;
  QDialog::showEvent(event);
}
