#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class HistoryDialogLogic;
class ProgramRun;

// The three folder fields of the main window: Edit1, Edit2, Edit3.
enum class FolderField { Quelle1, Quelle2, Ziel };

// What the main window's logic needs of the toolkit showing it. Texts are UTF-8; folder texts
// are native paths.
class MainWindowView {
 public:
  virtual ~MainWindowView() = default;
  virtual std::string folderText(FolderField field) const = 0;
  virtual void setFolderText(FolderField field, const std::string& text) = 0;
  // Replaces the items of the year list; selected: the item to highlight.
  virtual void showYears(const std::vector<std::string>& items,
                         std::optional<std::size_t> selected) = 0;
  virtual std::optional<std::size_t> selectedYear() const = 0;
  virtual void appendProtocolLine(const std::string& line) = 0;
  // The merge reached its end stage: Start is disabled for good, the print button enabled.
  virtual void mergeEnded() = 0;
  // One use of the folder dialog, started at the folder: the confirmed folder, or nothing after
  // Abbruch.
  virtual std::optional<std::string> chooseFolder(const std::string& startFolder) = 0;
  // The dialog "Verlauf", shown modally until it is closed.
  virtual void showHistory(HistoryDialogLogic& dialog) = 0;
  virtual void close() = 0;
};

// Runs an event handler; what escapes it is shown in an error box and the program goes on.
void handleEvent(ProgramRun& run, const std::function<void()>& handler);

// What the main window does, whichever toolkit shows it: the default folders, the year list of
// source 1's folder, the folder buttons, Start, "Verlauf…" and Beenden. The handlers keep their
// control names; a failure that escapes one is told in an error box and the program goes on.
class MainWindowLogic {
 public:
  MainWindowLogic(ProgramRun& run, MainWindowView& view);

  // The window is ready when it opens: folders filled in and the year list read from Edit1.
  void FormCreate(const std::string& dataFolder);
  // The years of the folder now in Edit1, the last one selected.
  void Edit1Exit();
  void Button1Click() { chooseFolder(FolderField::Quelle1); }
  void Button2Click() { chooseFolder(FolderField::Quelle2); }
  void Button3Click() { chooseFolder(FolderField::Ziel); }
  void Button4Click();
  void Button6Click();
  // "Verlauf…": the history of the folder in the target field; a restore there is told in the
  // protocol, and the year list follows it.
  void Button7Click();

  int Erntejahr() const { return erntejahr_; }
  const std::vector<std::string>& years() const { return years_; }

  // Runs an event handler of a view; what escapes it is shown in an error box.
  void handle(const std::function<void()>& handler);

 private:
  void chooseFolder(FolderField field);

  ProgramRun& run_;
  MainWindowView& view_;
  std::vector<std::string> years_;
  int erntejahr_ = 0;
};
