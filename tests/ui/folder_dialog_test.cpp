/*
 * Drives the TSelectDir folder dialog with simulated mouse and keyboard input and checks the
 * folder it returns, the entries its list shows and the folders left on disk. For each test, init
 * builds a temporary folder tree, a scripted interaction for message boxes and a new dialog;
 * cleanup takes them down and fails when a scripted answer is left over. A test then sets the
 * start folder, opens the dialog, acts on it and reads result and GetSelectedDir. The name box of
 * "Neu" runs modally inside the click on the button, so its answer must be scheduled before that
 * click.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "DirDialog3.h"
#include "file_seam.h"
#include "file_services.h"
#include "folder_list_box.h"
#include "scripted_interaction.h"
#include "temp_folder.h"
#include "volumes.h"

namespace {

// fromStdString reads the bytes as UTF-8.
QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// Keeps the order of the rows, so tests can compare positions as well as names; an empty list
// gives an empty result.
QStringList entries(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Compares the whole text with its case and returns the first match from the top. A subfolder
// named like a folder above it would therefore be hidden by the upper entry.
QListWidgetItem* entry(const QListWidget* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == text) return list->item(i);
  return nullptr;
}

// Opens an entry as the user does: double click on it.
void openEntry(QListWidget* list, const QString& text) {
  QListWidgetItem* item = entry(list, text);
  // A failed check returns from this helper alone; the calling test runs on with the failure
  // recorded.
  QVERIFY(item != nullptr);
  // visualItemRect gives coordinates of the viewport, so the clicks must go to the viewport and
  // not to the list itself.
  const QPoint at = list->visualItemRect(item).center();
  // A real double click starts with a single one, which selects the entry. Both use the point
  // taken beforehand, so they hit the same spot.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

// One object serves all tests, while init and cleanup run around each test and each data row.
// nameBoxShown_ is not cleared between tests; the next answered name box replaces it.
class FolderDialogTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TempFolder> tmp_;
  // The dialog gets a plain pointer to this object, so it must live longer than dialog_. The order
  // of declaration gives that on destruction, and cleanup keeps to it by hand.
  std::unique_ptr<ScriptedInteraction> ui_;
  std::unique_ptr<TSelectDir> dialog_;
  // What the last name box showed: title, label, button captions.
  QStringList nameBoxShown_;
  QString start_;  // an existing folder with the subfolders "a" and "b"

  // Shows the dialog modally, as the main window does, without waiting for it.
  void openDialog() {
    // open() returns at once, where exec() would block until the dialog ended and the test could
    // send it no input. The wait that follows matters for the keys and focus changes to come.
    dialog_->open();
    QVERIFY(QTest::qWaitForWindowActive(dialog_.get()));
  }

  // Answers the next name box of "Neu" as a user would: types the name and presses Enter, or
  // presses Escape when there is none.
  void answerNameBox(const std::optional<QString>& name) {
    // The box does not exist yet when this is called, so a timer looks for it every 10 ms. It
    // fires in the event loop the box runs while the click on "Neu" is still waiting.
    auto* timer = new QTimer(this);
    timer->setInterval(10);
    // The name is captured by value, as this function has long returned when the timer fires.
    connect(timer, &QTimer::timeout, this, [this, timer, name] {
      // Until the name box is up, the active modal widget is the folder dialog or none. The cast
      // then gives null and the next tick tries again.
      auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      // Stopped before any key is sent, so that one call answers one box. deleteLater, because the
      // timer is still in the middle of its own signal here.
      timer->stop();
      timer->deleteLater();
      // The title goes first because the tests read it at index 0; labels and buttons follow in
      // whatever order Qt finds them.
      nameBoxShown_ = QStringList{box->windowTitle()};
      for (const QLabel* label : box->findChildren<QLabel*>()) nameBoxShown_ << label->text();
      for (const QPushButton* b : box->findChildren<QPushButton*>()) nameBoxShown_ << b->text();
      QLineEdit* edit = box->findChild<QLineEdit*>();
      // An empty string is still a name here: nothing is typed and Enter is pressed. Escape needs
      // std::nullopt.
      if (name) {
        QTest::keyClicks(edit, *name);
        QTest::keyClick(edit, Qt::Key_Return);
      } else {
        QTest::keyClick(edit, Qt::Key_Escape);
      }
    });
    timer->start();
  }

  // Reads the disk and not the dialog's list, so a folder made or left behind shows up whatever
  // the list says. Files count too.
  QStringList startEntries() const {
    return QDir(start_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  }

 private slots:
  // The order matters: start_ lies in tmp_, and the dialog is given ui_. Creating "start/a" brings
  // "start" into being as well.
  void init() {
    tmp_ = std::make_unique<TempFolder>();
    start_ = q(*tmp_ / "start");
    createFolders(start_.toStdString() + "/a");
    createFolders(start_.toStdString() + "/b");
    ui_ = std::make_unique<ScriptedInteraction>();
    dialog_ = std::make_unique<TSelectDir>(nullptr, mountedVolumeRoots(), ui_.get());
  }

  // The dialog goes before the interaction it points to and before the folder it shows. Disarming
  // comes first, so that a test which stopped halfway leaves no armed file failure to the next
  // one.
  void cleanup() {
    fileseam::disarm();
    dialog_.reset();
    QVERIFY2(ui_->answers.empty(), "a scripted box answer was not used");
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
    // "/homework" begins with the letters of "/home" but does not lie below it. A bare comparison
    // of prefixes would give the wrong drive; the root is the right one.
    QTest::newRow("name that only starts alike") << "/homework"
                                                 << "/";
    // "/", "/mnt" and "/mnt/data" all contain this path; the deepest mount is its drive.
    QTest::newRow("longest wins") << "/mnt/data/x"
                                  << "/mnt/data";
    // The path resolves to "/mnt/x", which has left "/mnt/data" and lies below "/mnt".
    QTest::newRow("dots resolved") << "/mnt/data/../x"
                                   << "/mnt";
    QTest::newRow("empty") << ""
                           << "";
    // A path that does not start at the root belongs to no drive, although "/" is among the roots.
    QTest::newRow("relative") << "home/anna"
                              << "";
  }

  void drivesAreMountedVolumes() {
    QFETCH(QString, path);
    QFETCH(QString, drive);
    // A fixed list, so the result does not depend on what the machine running the test has
    // mounted.
    const QStringList roots = {"/", "/home", "/mnt", "/mnt/data"};
    QCOMPARE(driveOf(path, roots), drive);
  }

  void mountedVolumesIncludeTheRoot() { QVERIFY(mountedVolumeRoots().contains("/")); }

  void controlsFollowTheLayout() {
    QCOMPARE(dialog_->windowTitle(), QStringLiteral("Verzeichnis"));
    QCOMPARE(dialog_->pos(), QPoint(502, 225));
    // A null caption marks a control that is no button. The cast below relies on it, as it runs
    // only for rows with a caption.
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
    };
    for (const auto& row : table) {
      QCOMPARE(row.control->geometry(), row.rect);
      if (row.caption)
        QCOMPARE(static_cast<QPushButton*>(row.control)->text(), QString::fromUtf8(row.caption));
    }
    QVERIFY(dialog_->GetSelectedDir().isEmpty());
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them. Enter in the list has to reach the dialog's own handling instead.
    for (auto* b : {dialog_->Btn_ok, dialog_->Btn_cancel, dialog_->Btn_neu})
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
    // Until Ok, the start folder comes back as it was given: ".../start/" keeps its separator
    // here, while the list already holds ".../start". After Ok the list's spelling is returned.
    QCOMPARE(dialog_->GetSelectedDir(), start_ + suffix);
    QCOMPARE(dialog_->DirectoryListBox1->directory(), start_);
    QCOMPARE(dialog_->DriveComboBox1->currentData().toString(),
             driveOf(start_, mountedVolumeRoots()));
    // The folders above, the folder, its subfolders.
    const QStringList shown = entries(dialog_->DirectoryListBox1);
    QCOMPARE(shown.first(), QStringLiteral("/"));
    // Counted from the end, as the number of folders above "start" depends on where the temporary
    // folder lies.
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
    // "b" has no subfolders, so it closes the list itself, below the folders that lead to it.
    QCOMPARE(entries(dialog_->DirectoryListBox1).last(), QStringLiteral("b"));
    // Up again through the entry of a folder above, then down with the keyboard.
    openEntry(dialog_->DirectoryListBox1, "start");
    QCOMPARE(dialog_->DirectoryListBox1->directory(), start_);
    openEntry(dialog_->DirectoryListBox1, "a");
    QCOMPARE(dialog_->DirectoryListBox1->directory(), start_ + "/a");
    // A double click changes the folder but does not end the dialog; that takes Ok.
    QVERIFY(dialog_->isVisible());
    QTest::mouseClick(dialog_->Btn_ok, Qt::LeftButton);
    QCOMPARE(dialog_->GetSelectedDir(), start_ + "/a");
  }

  // Ok and Enter take the folder the user points at, not the one opened last.
  void okAndEnterTakeTheHighlightedFolder_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("Ok") << false;
    QTest::newRow("Enter") << true;
  }

  // The single click highlights "b" without opening it, so the list's folder is still start_. The
  // result must come from the highlight.
  void okAndEnterTakeTheHighlightedFolder() {
    QFETCH(bool, byEnter);
    dialog_->SetStartDir(start_);
    openDialog();
    QListWidget* list = dialog_->DirectoryListBox1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(entry(list, "b")).center());
    if (byEnter)
      QTest::keyClick(list, Qt::Key_Return);
    else
      QTest::mouseClick(dialog_->Btn_ok, Qt::LeftButton);
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
    QVERIFY(!dialog_->isVisible());
    QCOMPARE(dialog_->GetSelectedDir(), start_ + "/b");
  }

  // For the root the separator is the whole path: cutting it off as for other folders would leave
  // an empty text.
  void rootIsReturnedWithItsSeparator() {
    dialog_->SetStartDir("/");
    QCOMPARE(dialog_->GetSelectedDir(), QStringLiteral("/"));
    dialog_->BitBtnOKClick();
    QCOMPARE(dialog_->GetSelectedDir(), QStringLiteral("/"));
  }

  // Opening "a" moves the list, but the selected folder changes with Ok alone, so start_ comes
  // back.
  void abbruchKeepsTheStartFolder() {
    dialog_->SetStartDir(start_);
    openDialog();
    openEntry(dialog_->DirectoryListBox1, "a");
    QTest::mouseClick(dialog_->Btn_cancel, Qt::LeftButton);
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    QCOMPARE(dialog_->GetSelectedDir(), start_);
  }

  void escapeIsAbbruch() {
    dialog_->SetStartDir(start_);
    openDialog();
    openEntry(dialog_->DirectoryListBox1, "a");
    QTest::keyClick(dialog_->DirectoryListBox1, Qt::Key_Escape);
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    QVERIFY(!dialog_->isVisible());
    QCOMPARE(dialog_->GetSelectedDir(), start_);
  }

  void opensInTheMiddleOfTheMainWindow() {
    QWidget owner;
    owner.setGeometry(100, 150, 503, 453);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // Declared after its owner, so it is destroyed first.
    TSelectDir dialog(&owner, mountedVolumeRoots(), ui_.get());
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Centres are whole pixels, so halving an odd size such as 503 rounds. The sum of both offsets
    // may be 2, for example one pixel across and one down.
    QVERIFY((dialog.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength() <=
            2);
    dialog.reject();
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
    // Without a start folder the dialog opens on the process's current folder, whatever init has
    // made.
    QCOMPARE(before, QDir::currentPath());
    dialog_->SetStartDir(path);
    QVERIFY(dialog_->GetSelectedDir().isEmpty());
    // Ok then gives whatever the list shows.
    dialog_->BitBtnOKClick();
    QCOMPARE(dialog_->GetSelectedDir(), dialog_->DirectoryListBox1->directory());
  }

  void neuAsksForTheNameInALabelledBoxAndMakesTheFolder() {
    dialog_->SetStartDir(start_);
    openDialog();
    answerNameBox(QStringLiteral("Neu 1"));
    QTest::mouseClick(dialog_->Btn_neu, Qt::LeftButton);
    // value(0) gives an empty string when no box was seen, so the comparison fails cleanly where
    // at(0) would stop the program.
    QCOMPARE(nameBoxShown_.value(0), QStringLiteral("Neuer Ordner"));
    QVERIFY(nameBoxShown_.contains("Name des neuen Ordners in " + start_ + ":"));
    QVERIFY(nameBoxShown_.contains("OK") && nameBoxShown_.contains("Abbruch"));

    QVERIFY(folderExists(start_.toStdString() + "/Neu 1"));
    QCOMPARE(dialog_->DirectoryListBox1->directory(), start_);
    // The list stays in start_ and merely highlights the new folder, so the next click on "Neu"
    // would make a sibling and not a child.
    QCOMPARE(dialog_->DirectoryListBox1->currentItem()->text(), QStringLiteral("Neu 1"));
    QVERIFY(dialog_->isVisible());
    // The new folder is highlighted: Ok takes it.
    QTest::mouseClick(dialog_->Btn_ok, Qt::LeftButton);
    QCOMPARE(dialog_->GetSelectedDir(), start_ + "/Neu 1");
    // After Ok the new folder stays on disk; after Abbruch it is taken back, as a test below
    // checks.
    QVERIFY(folderExists(start_.toStdString() + "/Neu 1"));
  }

  void neuTellsAFolderItCouldNotMake_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("failMkdir");
    QTest::newRow("existing name") << "a" << false;
    QTest::newRow("name with a separator") << "x/y" << false;
    // The name "c" is free and well formed, so nothing but the injected failure can refuse it.
    QTest::newRow("file layer refuses") << "c" << true;
  }

  void neuTellsAFolderItCouldNotMake() {
    QFETCH(QString, name);
    QFETCH(bool, failMkdir);
    dialog_->SetStartDir(start_);
    openDialog();
    const QStringList before = entries(dialog_->DirectoryListBox1);
    // Queued before the click, because the error box is answered while the click is still running.
    ui_->answerOk();
    if (failMkdir) fileseam::arm({FileOp::Mkdir, 1, true});
    answerNameBox(name);
    QTest::mouseClick(dialog_->Btn_neu, Qt::LeftButton);
    // Shows that the failure was really met, so the row cannot pass for some other reason. Asked
    // before the seam is disarmed.
    if (failMkdir) QVERIFY(fileseam::injected());
    fileseam::disarm();

    QCOMPARE(ui_->boxes.size(), std::size_t{1});
    QCOMPARE(ui_->boxes.front().kind, BoxKind::Error);
    QVERIFY(
        QString::fromStdString(ui_->texts().front())
            .startsWith("Der Ordner " + start_ + "/" + name + " konnte nicht angelegt werden."));
    QCOMPARE(entries(dialog_->DirectoryListBox1), before);
    QCOMPARE(startEntries(), (QStringList{"a", "b"}));
    // With the name box and the error box gone, the folder dialog is the active one again and the
    // user can go on.
    QVERIFY(QApplication::activeModalWidget() == dialog_.get());
  }

  // First Escape, then Enter on an empty field. No box answer is queued for either, as neither is
  // an error.
  void neuWithoutANameMakesNothingAndSaysNothing() {
    dialog_->SetStartDir(start_);
    openDialog();
    answerNameBox(std::nullopt);
    QTest::mouseClick(dialog_->Btn_neu, Qt::LeftButton);
    answerNameBox(QString());
    QTest::mouseClick(dialog_->Btn_neu, Qt::LeftButton);
    QVERIFY(ui_->boxes.empty());
    QCOMPARE(startEntries(), (QStringList{"a", "b"}));
  }

  void abbruchTakesBackTheFoldersTheDialogMade_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Abbruch") << false;
    QTest::newRow("Escape") << true;
  }

  void abbruchTakesBackTheFoldersTheDialogMade() {
    QFETCH(bool, byEscape);
    dialog_->SetStartDir(start_);
    openDialog();
    answerNameBox(QStringLiteral("Neu 1"));
    QTest::mouseClick(dialog_->Btn_neu, Qt::LeftButton);
    // Checked first, so that its absence at the end proves a removal and not a folder that was
    // never made.
    QVERIFY(folderExists(start_.toStdString() + "/Neu 1"));
    if (byEscape)
      QTest::keyClick(dialog_->DirectoryListBox1, Qt::Key_Escape);
    else
      QTest::mouseClick(dialog_->Btn_cancel, Qt::LeftButton);
    QCOMPARE(dialog_->result(), int(QDialog::Rejected));
    QCOMPARE(startEntries(), (QStringList{"a", "b"}));
    QCOMPARE(dialog_->GetSelectedDir(), start_);
  }

  void eachDriveKeepsItsCurrentFolder() {
    // The temporary folder stands in for a second mounted volume.
    const QString volume = q(tmp_->path());
    // This dialog is built without the scripted interaction, as no message box is expected here.
    // start_ lies below volume, the longer of the two roots.
    dialog_ = std::make_unique<TSelectDir>(nullptr, QStringList{"/", volume});
    QCOMPARE(dialog_->DriveComboBox1->count(), 2);
    dialog_->SetStartDir(start_ + "/a");
    QCOMPARE(dialog_->DriveComboBox1->currentData().toString(), volume);
    openDialog();

    // The new index alone is not yet the user's choice; moving the focus to the list completes it.
    const auto chooseDrive = [this](const QString& root) {
      dialog_->DriveComboBox1->setFocus();
      dialog_->DriveComboBox1->setCurrentIndex(dialog_->DriveComboBox1->findData(root));
      dialog_->DirectoryListBox1->setFocus();  // leaving the drive box
    };
    chooseDrive("/");
    // The first visit to "/" shows the process's current folder and not the root itself. Going
    // back to the other drive then finds "a" again, as it was left.
    QCOMPARE(dialog_->DirectoryListBox1->directory(), QDir::currentPath());
    chooseDrive(volume);
    QCOMPARE(dialog_->DirectoryListBox1->directory(), start_ + "/a");
    // Leaving the drive box without a change keeps the folder the user opened.
    openEntry(dialog_->DirectoryListBox1, "start");
    dialog_->DriveComboBox1->setFocus();
    dialog_->DirectoryListBox1->setFocus();
    QCOMPARE(dialog_->DirectoryListBox1->directory(), start_);
  }
};

// Supplies main with a QApplication and runs the private slots as tests. The moc output is
// included below because the Q_OBJECT class stands in a .cpp file.
QTEST_MAIN(FolderDialogTest)
#include "folder_dialog_test.moc"
