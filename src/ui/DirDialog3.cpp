/*
 * Lets the user pick a folder by joining a drive box and a folder list over one FolderBrowser.
 * Each action changes the browser, then the list is redrawn from it. Ok and Enter hand the
 * highlighted row to the browser before the dialog closes, while every way of cancelling passes
 * through reject(), which tells the browser first. The result is read from the browser, not from
 * the widgets.
 */
#include "DirDialog3.h"

#include <QComboBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QStorageInfo>

#include "dialog_place.h"
#include "folder_list_box.h"
#include "widget_events.h"
#include "window_font.h"

namespace {

// Holds only for a dialog without an owner; otherwise showEvent moves it to the owner's middle.
constexpr int kLeft = 502, kTop = 225;
// Outer size 290 x 233 less the window frame and caption.
constexpr int kClientWidth = 282, kClientHeight = 202;

QPushButton* button(QWidget* parent, const QString& caption, int x, int y, int w, int h) {
  auto* b = new QPushButton(caption, parent);
  b->setGeometry(x, y, w, h);
  // An auto-default button with the focus would take Enter as its own click. Switched off, the key
  // goes on to keyPressEvent, so Enter means Ok even while "Neu" has the focus.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// ui_ is a reference: a passed ui must outlive the dialog, while screen_ lives exactly as long as
// it does.
TSelectDir::TSelectDir(QWidget* owner, QStringList volumeRoots, Interaction* ui)
    : QDialog(owner), ui_(ui != nullptr ? *ui : screen_) {
  setObjectName(QStringLiteral("SelectDir"));
  setWindowTitle(QStringLiteral("Verzeichnis"));
  setFont(windowFont());
  setFixedSize(kClientWidth, kClientHeight);
  move(kLeft, kTop);

  DriveComboBox1 = new QComboBox(this);
  DriveComboBox1->setGeometry(8, 8, 177, 19);
  for (const QString& root : volumeRoots) {
    const QString name = QStorageInfo(root).name();
    // The caption may carry the volume's name, so the bare root goes along as item data; findData
    // and currentData work with that.
    DriveComboBox1->addItem(name.isEmpty() ? root : root + QStringLiteral(" [") + name + ']', root);
  }
  DirectoryListBox1 = new FolderListBox(std::move(volumeRoots), this);
  DirectoryListBox1->setGeometry(8, 32, 177, 161);
  showDriveOfList();

  Btn_ok = button(this, QStringLiteral("Ok"), 200, 40, 75, 25);
  Btn_cancel = button(this, QStringLiteral("Abbruch"), 200, 72, 75, 25);
  Btn_neu = button(this, QStringLiteral("Neu"), 200, 104, 75, 25);

  setTabOrder(DriveComboBox1, DirectoryListBox1);
  setTabOrder(DirectoryListBox1, Btn_ok);
  setTabOrder(Btn_ok, Btn_cancel);
  setTabOrder(Btn_cancel, Btn_neu);

  // activated comes only from the user's choice, not from setCurrentIndex, so showDriveOfList does
  // not set off a drive change.
  connect(DriveComboBox1, &QComboBox::activated, this, [this] { DriveComboBox1Exit(); });
  onExit(DriveComboBox1, [this] { DriveComboBox1Exit(); });
  connect(Btn_ok, &QPushButton::clicked, this, [this] { BitBtnOKClick(); });
  connect(Btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Btn_neu, &QPushButton::clicked, this, [this] { Btn_NeuClick(); });
}

void TSelectDir::showDriveOfList() {
  const int index = DriveComboBox1->findData(DirectoryListBox1->drive());
  if (index >= 0) DriveComboBox1->setCurrentIndex(index);
}

void TSelectDir::SetStartDir(const QString& path) {
  DirectoryListBox1->browser().SetStartDir(path.toStdString());
  DirectoryListBox1->showRows();
  showDriveOfList();
}

QString TSelectDir::GetSelectedDir() const {
  return QString::fromStdString(DirectoryListBox1->browser().selectedDir());
}

void TSelectDir::DriveComboBox1Exit() {
  DirectoryListBox1->setDrive(DriveComboBox1->currentData().toString());
}

void TSelectDir::Btn_NeuClick() {
  QInputDialog box(this);
  box.setWindowTitle(QStringLiteral("Neuer Ordner"));
  box.setLabelText(QStringLiteral("Name des neuen Ordners in ") + DirectoryListBox1->directory() +
                   ':');
  box.setOkButtonText(QStringLiteral("OK"));
  box.setCancelButtonText(QStringLiteral("Abbruch"));
  box.setFont(font());
  if (box.exec() != QDialog::Accepted) return;
  const FolderBrowser::Made made =
      DirectoryListBox1->browser().makeFolder(box.textValue().toStdString());
  // Rebuilding the rows resets the highlight, so the new folder's row can be chosen only
  // afterwards.
  DirectoryListBox1->showRows();
  if (made.row) {
    DirectoryListBox1->setCurrentRow(static_cast<int>(*made.row));
  } else if (!made.failure.empty()) {
    ui_.messageBox(BoxKind::Error, made.failure, BoxButtons::Ok, 0);
  }
  DirectoryListBox1->setFocus(Qt::OtherFocusReason);
}

void TSelectDir::BitBtnOKClick() {
  DirectoryListBox1->browser().ok(DirectoryListBox1->highlightedRow());
  accept();
}

void TSelectDir::reject() {
  DirectoryListBox1->browser().cancel();
  QDialog::reject();
}

void TSelectDir::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    BitBtnOKClick();
    return;
  }
  QDialog::keyPressEvent(event);  // Escape: reject()
}

void TSelectDir::showEvent(QShowEvent* event) {
  // Only the first showing places the dialog; later ones leave it where the user moved it.
  if (!placed_) standInOwnersMiddle(*this);
  placed_ = true;
  QDialog::showEvent(event);
}
