#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "main_window_logic.h"

class ProgramRun;

// The main window "Glebaro Schlagedaten zusammenführen" in plain Win32: a view over
// MainWindowLogic, with the controls, tab order and enter events of the Qt window.
class Win32MainWindow : private MainWindowView {
 public:
  enum Id {
    Label1 = 101,
    Label2,
    Label3,
    Label4,
    Edit1 = 111,
    Edit2,
    Edit3,
    Button1 = 121,
    Button2,
    Button3,
    Button4,
    Button5,
    Button6,
    Button7,  // "Verlauf…"
    Memo1 = 131,
    ListBox1
  };

  Win32MainWindow(ProgramRun& run, std::string dataFolder);
  ~Win32MainWindow() override;
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  HWND item(int id) const { return GetDlgItem(hwnd_, id); }
  void show(int how);
  // The lines of Memo1; the first is the empty line it starts with.
  std::vector<std::string> protocolLines() const;
  MainWindowLogic& logic() { return logic_; }

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);
  void command(int id, int code);

  // MainWindowView
  std::string folderText(FolderField field) const override;
  void setFolderText(FolderField field, const std::string& text) override;
  void showYears(const std::vector<std::string>& items,
                 std::optional<std::size_t> selected) override;
  std::optional<std::size_t> selectedYear() const override;
  void appendProtocolLine(const std::string& line) override;
  void mergeEnded() override;
  std::optional<std::string> chooseFolder(const std::string& startFolder) override;
  void showHistory(HistoryDialogLogic& dialog) override;
  void close() override;

  ProgramRun& run_;
  MainWindowLogic logic_;
  HWND hwnd_ = nullptr;
};

// The program's message loop: Tab, Enter and Escape work in every window as in a dialog.
int runMessageLoop();
