#pragma once

#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "folder_chooser.h"

class ProgramRun;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The main window: the folders of both sources and of the target, the year list, Start and the
// protocol of the merge run.
class TForm1 : public QWidget {
 public:
  // dataFolder: where the data folders Quelle1, Quelle2 and Ziel are offered at the start (see
  // ProgramPlaces); they need not exist.
  TForm1(ProgramRun& run, QString dataFolder, FolderChooser chooseFolder = chooseFolderWithDialog,
         QWidget* parent = nullptr);

  void FormCreate();
  void Edit1Exit();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();

  // Row source of a printed protocol, one protocol line per row.
  void frUserDataset1First(QObject* sender);
  void frUserDataset1Next(QObject* sender);
  void frUserDataset1CheckEOF(QObject* sender, bool& eof);
  void frReport1GetValue(const QString& name, QVariant& value);

  // The lines of Memo1; the first is the empty line it starts with.
  QStringList protocolLines() const;

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPlainTextEdit* Memo1;
  QPushButton* Button4;
  QPushButton* Button5;
  QListWidget* ListBox1;
  QPushButton* Button6;

  std::int32_t ReportLine = 0;
  std::int32_t Erntejahr = 0;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void appendProtocolLine(const QString& line);
  void keepAYearSelected();
  void chooseFolder(QLineEdit* edit);
  // Runs an event handler; a failure that escapes it is shown in an error box and the program
  // goes on.
  void handle(const std::function<void()>& handler);

  ProgramRun& run_;
  QString dataFolder_;
  FolderChooser chooseFolder_;
  bool centred_ = false;
};
