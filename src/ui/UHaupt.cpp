/*
 * Builds the main window and ties its widgets to MainWindowLogic in both directions. User events
 * go through logic_.handle to the thin click and exit methods, which call the logic; the logic
 * answers through the private view methods, which read and fill the widgets. Folders and years
 * cross this border as standard strings and row numbers, so Qt types stay on this side. The
 * protocol lives only in Memo1, whose text blocks also serve as the rows of the report methods.
 */
#include "UHaupt.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>

#include "history_dialog.h"
#include "list_rows.h"
#include "widget_events.h"
#include "window_font.h"

namespace {

constexpr int kClientWidth = 503, kClientHeight = 453;
constexpr int kYearItemHeight = 13;

QLabel* label(QWidget* parent, const QString& caption, int x, int y, int w, int h) {
  auto* l = new QLabel(caption, parent);
  // Labels size themselves to their caption, as wide as the table says or wider.
  l->setGeometry(x, y, std::max(w, l->sizeHint().width()), h);
  return l;
}

QLineEdit* edit(QWidget* parent, int x, int y, int w, int h) {
  auto* e = new QLineEdit(parent);
  e->setGeometry(x, y, w, h);
  return e;
}

QPushButton* button(QWidget* parent, const QString& caption, int x, int y, int w, int h) {
  auto* b = new QPushButton(caption, parent);
  b->setGeometry(x, y, w, h);
  // Some styles give buttons no focus on a click. Without this, clicking one there would leave the
  // focus in Edit1, and its exit would not be noticed.
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

}  // namespace

// logic_ receives this window as its view before any widget exists. It must not call the view
// until the controls below are made, which is why FormCreate is the constructor's last step.
TForm1::TForm1(ProgramRun& run, QString dataFolder, FolderChooser chooseFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      dataFolder_(std::move(dataFolder)),
      chooseFolder_(std::move(chooseFolder)),
      logic_(run, *this) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Glebaro Schlagedaten zusammenführen"));
  setFont(windowFont());
  setFixedSize(kClientWidth, kClientHeight);

  Label1 = label(this, QStringLiteral("Ordner 1. Quelle"), 8, 24, 77, 13);
  Label2 = label(this, QStringLiteral("Ordner 2. Quelle"), 8, 72, 77, 13);
  Label3 = label(this, QStringLiteral("Zielordner"), 8, 120, 47, 13);
  Label4 = label(this, QStringLiteral("Erntejahr"), 432, 16, 42, 13);
  Edit1 = edit(this, 96, 16, 281, 21);
  Edit2 = edit(this, 96, 64, 281, 21);
  Edit3 = edit(this, 96, 120, 281, 21);
  Button1 = button(this, QStringLiteral("..."), 384, 16, 25, 25);
  Button2 = button(this, QStringLiteral("..."), 384, 64, 25, 25);
  Button3 = button(this, QStringLiteral("..."), 384, 120, 25, 25);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setGeometry(8, 152, 489, 257);
  // Without a scroll bar, lines beyond the box would be there unseen.
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab moves on to the next control instead of being typed into the protocol.
  Memo1->setTabChangesFocus(true);

  Button4 = button(this, QStringLiteral("Start"), 64, 416, 75, 25);
  Button5 = button(this, QStringLiteral("Protokoll drucken"), 152, 416, 137, 25);
  Button5->setEnabled(false);
  Button5->hide();

  ListBox1 = new QListWidget(this);
  ListBox1->setGeometry(424, 32, 65, 113);
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  // A view does not own its delegate; ListBox1 as the parent releases it.
  ListBox1->setItemDelegate(new ListRows(kYearItemHeight, ListBox1));
  // Ctrl+click and Ctrl+Space would take the selection away; a year is always chosen.
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { keepAYearSelected(); });

  Button6 = button(this, QStringLiteral("Beenden"), 304, 416, 97, 25);
  // Between Start and Beenden, where only the hidden print button lies.
  Button7 = button(this, QStringLiteral("Verlauf…"), 184, 416, 75, 25);

  QWidget* order[] = {Edit1, Edit2,   Edit3,   Button1, Button2,  Button3,
                      Memo1, Button4, Button5, Button7, ListBox1, Button6};
  // Links each control to the one before it, so the array alone sets the tab order.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // Entering one of these runs Edit1Exit wherever the focus came from, so the handler must bear
  // being called when Edit1 was not just left. The casts give the braced list the single element
  // type the loop needs.
  for (QWidget* w : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3),
                     static_cast<QWidget*>(Button2), static_cast<QWidget*>(Button3),
                     static_cast<QWidget*>(Memo1), static_cast<QWidget*>(ListBox1)})
    onEnter(w, [this] { logic_.handle([this] { Edit1Exit(); }); });
  // Edit1 left for a control that has no enter event of its own (Button1, a click elsewhere).
  onExit(Edit1, [this] { logic_.handle([this] { Edit1Exit(); }); });
  // The click methods do not go straight to the signal: logic_.handle runs each of them, and a new
  // button should be connected the same way.
  connect(Button1, &QPushButton::clicked, this,
          [this] { logic_.handle([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { logic_.handle([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this,
          [this] { logic_.handle([this] { Button3Click(); }); });
  connect(Button4, &QPushButton::clicked, this,
          [this] { logic_.handle([this] { Button4Click(); }); });
  connect(Button5, &QPushButton::clicked, this,
          [this] { logic_.handle([this] { Button5Click(); }); });
  connect(Button6, &QPushButton::clicked, this,
          [this] { logic_.handle([this] { Button6Click(); }); });
  connect(Button7, &QPushButton::clicked, this,
          [this] { logic_.handle([this] { Button7Click(); }); });

  Edit1->setFocus();
  // Called directly, not through logic_.handle. It stands last because the logic may now use every
  // field and list.
  FormCreate();
}

void TForm1::showEvent(QShowEvent* event) {
  // Centres only once, so a window hidden and shown again stays where the user put it. The flag is
  // set even when there is no screen to measure.
  if (!centred_) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = frameGeometry();
      // The available geometry leaves out task bars and docks.
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
    centred_ = true;
  }
  QWidget::showEvent(event);
}

void TForm1::FormCreate() {
  logic_.FormCreate(dataFolder_.toStdString());
}

void TForm1::Edit1Exit() {
  logic_.Edit1Exit();
}

// Selects the current row again, or the last one when there is none: with 5 years and currentRow()
// -1 that is row 4. Selecting raises the same signal once more, but that call finds a selection
// and returns, so there is no endless loop. An empty list is left alone.
void TForm1::keepAYearSelected() {
  if (ListBox1->count() == 0 || !ListBox1->selectedItems().isEmpty()) return;
  const int row = ListBox1->currentRow() >= 0 ? ListBox1->currentRow() : ListBox1->count() - 1;
  ListBox1->item(row)->setSelected(true);
}

void TForm1::Button1Click() {
  logic_.Button1Click();
}
void TForm1::Button2Click() {
  logic_.Button2Click();
}
void TForm1::Button3Click() {
  logic_.Button3Click();
}

void TForm1::Button4Click() {
  logic_.Button4Click();
  // Read after the call, so an exception from the logic leaves the former year in place.
  Erntejahr = logic_.Erntejahr();
}

void TForm1::Button5Click() {}

void TForm1::Button6Click() {
  logic_.Button6Click();
}

void TForm1::Button7Click() {
  logic_.Button7Click();
}

// The dialog borrows the logic object by reference; exec() returns only when the dialog is closed,
// so the caller's object need only last for this call.
void TForm1::showHistory(HistoryDialogLogic& dialog) {
  TVerlauf shown(dialog, this);
  shown.exec();
}

// Ziel leaves the switch for the last return, so every path yields an edit box and callers need no
// null check.
QLineEdit* TForm1::editOf(FolderField field) const {
  switch (field) {
    case FolderField::Quelle1:
      return Edit1;
    case FolderField::Quelle2:
      return Edit2;
    case FolderField::Ziel:
      break;
  }
  return Edit3;
}

std::string TForm1::folderText(FolderField field) const {
  return editOf(field)->text().toStdString();
}

void TForm1::setFolderText(FolderField field, const std::string& text) {
  editOf(field)->setText(QString::fromStdString(text));
}

// Rows are added in the order of items, so a row number is also an index into items.
// selectedYear() returns numbers of the same kind, valid until the next call here.
void TForm1::showYears(const std::vector<std::string>& items, std::optional<std::size_t> selected) {
  ListBox1->clear();
  for (const std::string& item : items) ListBox1->addItem(QString::fromStdString(item));
  if (selected) ListBox1->setCurrentRow(static_cast<int>(*selected));
}

std::optional<std::size_t> TForm1::selectedYear() const {
  const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  return static_cast<std::size_t>(ListBox1->row(selected.front()));
}

// Nothing in this class enables Button4 again, so the window offers one completed merge.
void TForm1::mergeEnded() {
  Button4->setEnabled(false);
  Button5->setEnabled(true);
}

// An empty result means the user cancelled; it is passed on as such, not as an empty path.
std::optional<std::string> TForm1::chooseFolder(const std::string& startFolder) {
  const std::optional<QString> folder = chooseFolder_(this, QString::fromStdString(startFolder));
  if (!folder) return std::nullopt;
  return folder->toStdString();
}

void TForm1::appendProtocolLine(const std::string& text) {
  const QString line = QString::fromStdString(text);
  QTextCursor cursor = Memo1->textCursor();
  // Moving to the end also drops any selection the user made, which insertText would otherwise
  // replace.
  cursor.movePosition(QTextCursor::End);
  // The block comes before the text, so the first block stays empty: two single-line calls give
  // three blocks. A line feed inside text would start a further block.
  cursor.insertBlock();
  cursor.insertText(line);
  Memo1->setTextCursor(cursor);
  Memo1->ensureCursorVisible();
}

QStringList TForm1::protocolLines() const {
  QStringList lines;
  for (QTextBlock b = Memo1->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
  return lines;
}

void TForm1::frUserDataset1First(QObject*) {
  // Report rows are block numbers of Memo1 counted from 0, so row 0 is the empty first block.
  ReportLine = 0;
}

void TForm1::frUserDataset1Next(QObject*) {
  ++ReportLine;
}

void TForm1::frUserDataset1CheckEOF(QObject*, bool& eof) {
  eof = ReportLine == Memo1->document()->blockCount() - 1;
}

void TForm1::frReport1GetValue(const QString& name, QVariant& value) {
  // Any other name leaves value untouched.
  if (name == QLatin1String("Zeile"))
    value = Memo1->document()->findBlockByNumber(ReportLine).text();
}
