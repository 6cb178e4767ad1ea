#include "UHaupt.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <exception>

#include "file_services.h"
#include "list_rows.h"
#include "merge_run.h"
#include "records.h"
#include "text_error.h"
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
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

}  // namespace

TForm1::TForm1(ProgramRun& run, QString dataFolder, FolderChooser chooseFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      run_(run),
      dataFolder_(std::move(dataFolder)),
      chooseFolder_(std::move(chooseFolder)) {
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
  Memo1->setTabChangesFocus(true);

  Button4 = button(this, QStringLiteral("Start"), 64, 416, 75, 25);
  Button5 = button(this, QStringLiteral("Protokoll drucken"), 152, 416, 137, 25);
  Button5->setEnabled(false);
  Button5->hide();

  ListBox1 = new QListWidget(this);
  ListBox1->setGeometry(424, 32, 65, 113);
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setItemDelegate(new ListRows(kYearItemHeight, ListBox1));
  // Ctrl+click and Ctrl+Space would take the selection away; a year is always chosen.
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { keepAYearSelected(); });

  Button6 = button(this, QStringLiteral("Beenden"), 304, 416, 97, 25);

  QWidget* order[] = {Edit1, Edit2,   Edit3,   Button1,  Button2, Button3,
                      Memo1, Button4, Button5, ListBox1, Button6};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  for (QWidget* w : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit3),
                     static_cast<QWidget*>(Button2), static_cast<QWidget*>(Button3),
                     static_cast<QWidget*>(Memo1), static_cast<QWidget*>(ListBox1)})
    onEnter(w, [this] { handle([this] { Edit1Exit(); }); });
  connect(Button1, &QPushButton::clicked, this, [this] { handle([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { handle([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { handle([this] { Button3Click(); }); });
  connect(Button4, &QPushButton::clicked, this, [this] { handle([this] { Button4Click(); }); });
  connect(Button5, &QPushButton::clicked, this, [this] { handle([this] { Button5Click(); }); });
  connect(Button6, &QPushButton::clicked, this, [this] { handle([this] { Button6Click(); }); });

  Edit1->setFocus();
  FormCreate();
}

void TForm1::handle(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    run_.ui().setCursor(CursorShape::Default);
    try {
      run_.ui().messageBox(BoxKind::Error, exceptionText(e), BoxButtons::Ok, 0);
    } catch (const std::exception&) {
      // Nothing is left to tell the user with.
    }
  }
}

void TForm1::showEvent(QShowEvent* event) {
  if (!centred_) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
    centred_ = true;
  }
  QWidget::showEvent(event);
}

void TForm1::FormCreate() {
  const QString folder = dataFolder_.endsWith('/') ? dataFolder_ : dataFolder_ + QLatin1Char('/');
  Edit1->setText(folder + QStringLiteral("Quelle1"));
  Edit2->setText(folder + QStringLiteral("Quelle2"));
  Edit3->setText(folder + QStringLiteral("Ziel"));
}

// The years of the folder now named, and only those: a year of a folder named before would
// only end in a box saying there are no data.
void TForm1::Edit1Exit() {
  ListBox1->clear();
  for (const int year : yearsWithFieldFile(Edit1->text().toStdString()))
    ListBox1->addItem(QString::number(year));
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(ListBox1->count() - 1);
}

void TForm1::keepAYearSelected() {
  if (ListBox1->count() == 0 || !ListBox1->selectedItems().isEmpty()) return;
  const int row = ListBox1->currentRow() >= 0 ? ListBox1->currentRow() : ListBox1->count() - 1;
  ListBox1->item(row)->setSelected(true);
}

void TForm1::chooseFolder(QLineEdit* edit) {
  if (const std::optional<QString> folder = chooseFolder_(this, edit->text())) {
    edit->setText(*folder);
    if (edit == Edit1) Edit1Exit();
  }
}

void TForm1::Button1Click() {
  chooseFolder(Edit1);
}
void TForm1::Button2Click() {
  chooseFolder(Edit2);
}
void TForm1::Button3Click() {
  chooseFolder(Edit3);
}

void TForm1::Button4Click() {
  MergeInput input;
  input.folder1 = Edit1->text().toStdString();
  input.folder2 = Edit2->text().toStdString();
  input.target = Edit3->text().toStdString();
  const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
  if (!selected.isEmpty()) input.year = selected.front()->text().toInt();

  const MergeResult result = runMerge(run_, input, [this](const Text& line) {
    appendProtocolLine(QString::fromStdString(toUtf8(line)));
  });
  if (result.year != 0) Erntejahr = result.year;
  if (result.reachedEndStage()) {
    Button4->setEnabled(false);
    Button5->setEnabled(true);
  }
}

void TForm1::Button5Click() {}

void TForm1::Button6Click() {
  close();
}

void TForm1::appendProtocolLine(const QString& line) {
  QTextCursor cursor = Memo1->textCursor();
  cursor.movePosition(QTextCursor::End);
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
  ReportLine = 0;
}

void TForm1::frUserDataset1Next(QObject*) {
  ++ReportLine;
}

void TForm1::frUserDataset1CheckEOF(QObject*, bool& eof) {
  eof = ReportLine == Memo1->document()->blockCount() - 1;
}

void TForm1::frReport1GetValue(const QString& name, QVariant& value) {
  if (name == QLatin1String("Zeile"))
    value = Memo1->document()->findBlockByNumber(ReportLine).text();
}
