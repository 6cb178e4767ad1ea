#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "DirDialog3.h"
#include "file_seam.h"
#include "file_services.h"
#include "folder_list_box.h"
#include "temp_folder.h"
#include "volumes.h"

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

QStringList entries(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

QListWidgetItem* entry(const QListWidget* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == text) return list->item(i);
  return nullptr;
}

// Opens an entry as the user does: double click on it.
void openEntry(QListWidget* list, const QString& text) {
  QListWidgetItem* item = entry(list, text);
  QVERIFY(item != nullptr);
  const QPoint at = list->visualItemRect(item).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

class FolderDialogTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TempFolder> tmp_;
  std::unique_ptr<TSelectDir> dialog_;
  QString start_;  // an existing folder with the subfolders "a" and "b"

  // Shows the dialog modally, as the main window does, without waiting for it.
  void openDialog() {
    dialog_->open();
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
  }

 private slots:
  void init() {
    tmp_ = std::make_unique<TempFolder>();
    start_ = q(*tmp_ / "start");
    createFolders(start_.toStdString() + "/a");
    createFolders(start_.toStdString() + "/b");
    dialog_ = std::make_unique<TSelectDir>();
  }

  void cleanup() {
    fileseam::disarm();
    dialog_.reset();
    tmp_.reset();
  }

  void drivesAreMountedVolumes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("below a mount") << "/home/anna/Daten"
                                   << "/home";
    QTest::newRow("the mount itself") << "/home"
                                      << "/home";
    QTest::newRow("trailing separator") << "/mnt/data/"
                                        << "/mnt/data";
    QTest::newRow("name that only starts alike") << "/homework"
                                                 << "/";
    QTest::newRow("longest wins") << "/mnt/data/x"
                                  << "/mnt/data";
    QTest::newRow("dots resolved") << "/mnt/data/../x"
                                   << "/mnt";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("relative") << "home/anna"
                              << "";
  }

  void drivesAreMountedVolumes() {
    QFETCH(QString, path);
    QFETCH(QString, drive);
    const QStringList roots = {"/", "/home", "/mnt", "/mnt/data"};
    QCOMPARE(driveOf(path, roots), drive);
  }

  void mountedVolumesIncludeTheRoot() { QVERIFY(mountedVolumeRoots().contains("/")); }

  void controlsFollowTheLayout() {
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("Verzeichnis"));
    QCOMPARE(dialog_->pos(), QPoint(502, 225));
    const struct {
      QWidget* control;
      QRect rect;
      const char* caption;
    } table[] = {
        {dialog_->DriveComboBox1, {8, 8, 177, 19}, nullptr},
        {dialog_->DirectoryListBox1, {8, 32, 177, 161}, nullptr},
        {dialog_->Btn_ok, {200, 40, 75, 25}, "Ok"},
        {dialog_->Btn_cancel, {200, 72, 75, 25}, "Abbruch"},
        {dialog_->Btn_neu, {200, 104, 75, 25}, "Neu"},
        {dialog_->Panel1, {16, 72, 217, 41}, nullptr},
        {dialog_->Edit_Neu, {8, 12, 169, 21}, nullptr},
        {dialog_->BtnApply, {184, 10, 25, 25}, "+"},
    };
    for (const auto& row : table) {
      QCOMPARE(row.control->geometry(), row.rect);
      if (row.caption)
        QCOMPARE(static_cast<QPushButton*>(row.control)->text(), QString::fromUtf8(row.caption));
    }
    QCOMPARE(dialog_->Edit_Neu->parentWidget(), dialog_->Panel1);
    QVERIFY(dialog_->Panel1->isHidden());
    QVERIFY(dialog_->GetSelectedDir().isEmpty());
    for (auto* b : {dialog_->Btn_ok, dialog_->Btn_cancel, dialog_->Btn_neu, dialog_->BtnApply})
      QVERIFY(!b->isDefault() && !b->autoDefault());
  }

  void startFolderIsShownAndOkReturnsTheListsFolder_data() {
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << QString();
    QTest::newRow("trailing separator") << "/";
  }

  void startFolderIsShownAndOkReturnsTheListsFolder() {
    QFETCH(QString, suffix);
    dialog_->SetStartDir(start_ + suffix);
    QCOMPARE(dialog_->GetSelectedDir(), start_ + suffix);
    QCOMPARE(dialog_->DirectoryListBox1->directory(), start_);
    QCOMPARE(dialog_->DriveComboBox1->currentData().toString(),
             driveOf(start_, mountedVolumeRoots()));
    // The folders above, the folder, its subfolders.
    const QStringList shown = entries(dialog_->DirectoryListBox1);
    QCOMPARE(shown.first(), QStringLiteral("/"));
    QCOMPARE(shown.mid(shown.size() - 3), (QStringList{"start", "a", "b"}));
    QCOMPARE(dialog_->DirectoryListBox1->currentItem()->text(), QStringLiteral("start"));

    openDialog();
    QTest::mouseClick(dialog_->Btn_ok, Qt::LeftButton);
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QCOMPARE(dialog_->GetSelectedDir(), start_);
  }

  void openingAnEntryMakesItCurrent() {
    dialog_->SetStartDir(start_);
    openDialog();
    openEntry(dialog_->DirectoryListBox1, "b");
    QCOMPARE(dialog_->DirectoryListBox1->directory(), start_ + "/b");
    QCOMPARE(entries(dialog_->DirectoryListBox1).last(), QStringLiteral("b"));
    // Up again through the entry of a folder above, then down with the keyboard.
    openEntry(dialog_->DirectoryListBox1, "start");
    QCOMPARE(dialog_->DirectoryListBox1->directory(), start_);
    dialog_->DirectoryListBox1->setCurrentItem(entry(dialog_->DirectoryListBox1, "a"));
    QTest::keyClick(dialog_->DirectoryListBox1, Qt::Key_Return);
    QCOMPARE(dialog_->DirectoryListBox1->directory(), start_ + "/a");
    QVERIFY(dialog_->isVisible());
    QTest::mouseClick(dialog_->Btn_ok, Qt::LeftButton);
    QCOMPARE(dialog_->GetSelectedDir(), start_ + "/a");
  }

  void rootIsReturnedWithItsSeparator() {
    dialog_->SetStartDir("/");
    QCOMPARE(dialog_->GetSelectedDir(), QStringLiteral("/"));
    dialog_->BitBtnOKClick();
    QCOMPARE(dialog_->GetSelectedDir(), QStringLiteral("/"));
  }

  void abbruchKeepsTheStartFolder() {
    dialog_->SetStartDir(start_);
    openDialog();
    openEntry(dialog_->DirectoryListBox1, "a");
    QTest::mouseClick(dialog_->Btn_cancel, Qt::LeftButton);
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    QCOMPARE(dialog_->GetSelectedDir(), start_);
  }

  void escapeAndEnterCloseNothing() {
    dialog_->SetStartDir(start_);
    openDialog();
    QTest::keyClick(dialog_.get(), Qt::Key_Escape);
    QTest::keyClick(dialog_->DirectoryListBox1, Qt::Key_Return);
    QVERIFY(dialog_->isVisible());
  }

  void unusableStartFolderIsIgnoredSilently_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
    QTest::newRow("relative") << "start/a";
    QTest::newRow("missing") << "/no/such/folder/anywhere";
  }

  void unusableStartFolderIsIgnoredSilently() {
    QFETCH(QString, path);
    const QString before = dialog_->DirectoryListBox1->directory();
    QCOMPARE(before, QDir::currentPath());
    dialog_->SetStartDir(path);
    QVERIFY(dialog_->GetSelectedDir().isEmpty());
    // Ok then gives whatever the list shows.
    dialog_->BitBtnOKClick();
    QCOMPARE(dialog_->GetSelectedDir(), dialog_->DirectoryListBox1->directory());
  }

  // With the panel shown, Tab goes through its two controls but never stops on the panel.
  void theShownPanelIsNoTabStop() {
    dialog_->SetStartDir(start_);
    openDialog();
    QTest::mouseClick(dialog_->Btn_neu, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), dialog_->Edit_Neu);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog_->BtnApply);
    QList<QWidget*> visited;
    for (int i = 0; i < 12; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << QApplication::focusWidget();
    }
    QVERIFY(!visited.contains(dialog_->Panel1));
    QVERIFY(visited.contains(dialog_->Edit_Neu));
  }

  void neuCreatesASubfolderAndKeepsTheCurrentFolder() {
    dialog_->SetStartDir(start_);
    openDialog();
    QTest::mouseClick(dialog_->Btn_neu, Qt::LeftButton);
    QVERIFY(dialog_->Panel1->isVisible());
    QCOMPARE(QApplication::focusWidget(), dialog_->Edit_Neu);
    QTest::keyClicks(dialog_->Edit_Neu, "Neu 1");
    QTest::keyClick(dialog_->Edit_Neu, Qt::Key_Return);

    QVERIFY(folderExists(start_.toStdString() + "/Neu 1"));
    QVERIFY(dialog_->Panel1->isHidden());
    QCOMPARE(dialog_->DirectoryListBox1->directory(), start_);
    QVERIFY(entry(dialog_->DirectoryListBox1, "Neu 1") != nullptr);
    QVERIFY(dialog_->isVisible());
    // The name stays for the next use of the panel.
    QTest::mouseClick(dialog_->Btn_neu, Qt::LeftButton);
    QCOMPARE(dialog_->Edit_Neu->text(), QStringLiteral("Neu 1"));
  }

  void failedOrEmptyNamesCreateNothingAndSayNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("failMkdir");
    QTest::newRow("empty name") << QString() << false;
    QTest::newRow("existing name") << "a" << false;
    QTest::newRow("missing parent") << "x/y" << false;
    QTest::newRow("file layer refuses") << "c" << true;
  }

  void failedOrEmptyNamesCreateNothingAndSayNothing() {
    QFETCH(QString, name);
    QFETCH(bool, failMkdir);
    dialog_->SetStartDir(start_);
    openDialog();
    const QStringList before = entries(dialog_->DirectoryListBox1);
    QTest::mouseClick(dialog_->Btn_neu, Qt::LeftButton);
    dialog_->Edit_Neu->setText(name);
    if (failMkdir) fileseam::arm({FileOp::Mkdir, 1, true});
    QTest::mouseClick(dialog_->BtnApply, Qt::LeftButton);
    if (failMkdir) QVERIFY(fileseam::injected());
    fileseam::disarm();

    QCOMPARE(entries(dialog_->DirectoryListBox1), before);
    QCOMPARE(QDir(start_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{"a", "b"}));
    QVERIFY(dialog_->Panel1->isHidden());
    QVERIFY(QApplication::activeModalWidget() == dialog_.get());
  }

  void eachDriveKeepsItsCurrentFolder() {
    // The temporary folder stands in for a second mounted volume.
    const QString volume = q(tmp_->path());
    dialog_ = std::make_unique<TSelectDir>(nullptr, QStringList{"/", volume});
    QCOMPARE(dialog_->DriveComboBox1->count(), 2);
    dialog_->SetStartDir(start_ + "/a");
    QCOMPARE(dialog_->DriveComboBox1->currentData().toString(), volume);
    openDialog();

    const auto chooseDrive = [this](const QString& root) {
      dialog_->DriveComboBox1->setFocus();
      dialog_->DriveComboBox1->setCurrentIndex(dialog_->DriveComboBox1->findData(root));
      dialog_->DirectoryListBox1->setFocus();  // leaving the drive box
    };
    chooseDrive("/");
    QCOMPARE(dialog_->DirectoryListBox1->directory(), QDir::currentPath());
    chooseDrive(volume);
    QCOMPARE(dialog_->DirectoryListBox1->directory(), start_ + "/a");
    // Leaving the drive box without a change keeps the folder the user opened.
    openEntry(dialog_->DirectoryListBox1, "start");
    dialog_->DriveComboBox1->setFocus();
    dialog_->DirectoryListBox1->setFocus();
    QCOMPARE(dialog_->DirectoryListBox1->directory(), start_);
  }

  void panelSurfaceClickFocusesTheName() {
    dialog_->SetStartDir(start_);
    openDialog();
    dialog_->Btn_neu->click();
    dialog_->Btn_ok->setFocus();
    QTest::mouseClick(dialog_->Panel1, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(QApplication::focusWidget(), dialog_->Edit_Neu);
  }
};

QTEST_MAIN(FolderDialogTest)
#include "folder_dialog_test.moc"
