#include "DirDialog3.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>

#include "file_error.h"
#include "file_services.h"
#include "folder_list_box.h"
#include "widget_events.h"
#include "window_font.h"

namespace {

constexpr int kLeft = 502, kTop = 225;
// Outer size 290 x 233 less the window frame and caption.
constexpr int kClientWidth = 282, kClientHeight = 202;

QPushButton* button(QWidget* parent, const QString& caption, int x, int y, int w, int h) {
  auto* b = new QPushButton(caption, parent);
  b->setGeometry(x, y, w, h);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TSelectDir::TSelectDir(QWidget* owner, QStringList volumeRoots) : QDialog(owner) {
  setObjectName(QStringLiteral("SelectDir"));
  setWindowTitle(QStringLiteral("Verzeichnis"));
  setFont(windowFont());
  setFixedSize(kClientWidth, kClientHeight);
  move(kLeft, kTop);

  DriveComboBox1 = new QComboBox(this);
  DriveComboBox1->setGeometry(8, 8, 177, 19);
  for (const QString& root : volumeRoots) {
    const QString name = QStorageInfo(root).name();
    DriveComboBox1->addItem(name.isEmpty() ? root : root + QStringLiteral(" [") + name + ']', root);
  }
  DirectoryListBox1 = new FolderListBox(std::move(volumeRoots), this);
  DirectoryListBox1->setGeometry(8, 32, 177, 161);
  showDriveOfList();

  Btn_ok = button(this, QStringLiteral("Ok"), 200, 40, 75, 25);
  Btn_cancel = button(this, QStringLiteral("Abbruch"), 200, 72, 75, 25);
  Btn_neu = button(this, QStringLiteral("Neu"), 200, 104, 75, 25);

  Panel1 = new QFrame(this);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setAutoFillBackground(true);
  Panel1->setGeometry(16, 72, 217, 41);
  // The panel only holds its two controls, which are the Tab stops.
  Panel1->setFocusPolicy(Qt::NoFocus);
  Edit_Neu = new QLineEdit(Panel1);
  Edit_Neu->setGeometry(8, 12, 169, 21);
  BtnApply = button(Panel1, QStringLiteral("+"), 184, 10, 25, 25);
  Panel1->hide();
  Panel1->raise();

  setTabOrder(DriveComboBox1, DirectoryListBox1);
  setTabOrder(DirectoryListBox1, Btn_ok);
  setTabOrder(Btn_ok, Btn_cancel);
  setTabOrder(Btn_cancel, Btn_neu);
  setTabOrder(Btn_neu, Edit_Neu);
  setTabOrder(Edit_Neu, BtnApply);

  connect(DriveComboBox1, &QComboBox::activated, this, [this] { DriveComboBox1Exit(); });
  onExit(DriveComboBox1, [this] { DriveComboBox1Exit(); });
  connect(Btn_ok, &QPushButton::clicked, this, [this] {
    BitBtnOKClick();
    accept();
  });
  connect(Btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Btn_neu, &QPushButton::clicked, this, [this] { Btn_NeuClick(); });
  onSurfaceClick(Panel1, [this] { Btn_NeuClick(); });
  connect(BtnApply, &QPushButton::clicked, this, [this] { BtnApplyClick(); });
  onKeyDown(Edit_Neu, [this](QKeyEvent* key) { Edit_NeuKeyDown(key); });
}

void TSelectDir::showDriveOfList() {
  const int index = DriveComboBox1->findData(DirectoryListBox1->drive());
  if (index >= 0) DriveComboBox1->setCurrentIndex(index);
}

void TSelectDir::SetStartDir(const QString& path) {
  const QString drive = driveOf(path, DirectoryListBox1->volumeRoots());
  if (drive.isEmpty()) return;
  if (!DirectoryListBox1->setDrive(drive)) return;
  const int index = DriveComboBox1->findData(drive);
  if (index < 0) return;
  DriveComboBox1->setCurrentIndex(index);
  if (!DirectoryListBox1->setDirectory(path)) return;
  DirectoryListBox1->reread();
  SelectedDir = path;
}

void TSelectDir::DriveComboBox1Exit() {
  DirectoryListBox1->setDrive(DriveComboBox1->currentData().toString());
}

void TSelectDir::Btn_NeuClick() {
  Panel1->show();
  Edit_Neu->setFocus(Qt::OtherFocusReason);
}

void TSelectDir::BtnApplyClick() {
  const QString folder = DirectoryListBox1->directory() + '/' + Edit_Neu->text();
  // Whether the folder could be made shows in the re-read list; nothing is reported.
  try {
    if (!Edit_Neu->text().isEmpty()) createFolder(folder.toStdString());
  } catch (const FileError&) {
  }
  Panel1->hide();
  DirectoryListBox1->reread();
}

void TSelectDir::Edit_NeuKeyDown(QKeyEvent* key) {
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) BtnApplyClick();
}

void TSelectDir::BitBtnOKClick() {
  SelectedDir = DirectoryListBox1->directory();
}

void TSelectDir::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
      event->key() == Qt::Key_Enter) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}
