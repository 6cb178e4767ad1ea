#pragma once

#include <windows.h>

#include <commctrl.h>

#include <optional>
#include <string>

#include "folder_browser.h"
#include "interaction.h"

// The folder dialog "Verzeichnis" in plain Win32: a drive box above the folder list, "Ok",
// "Abbruch" and "Neu". A view over FolderBrowser. Enter is Ok, Escape is Abbruch. Each row of
// the list shows the system's icon for it (a drive, an open or a closed folder).
class Win32FolderDialog {
 public:
  enum Id {
    DriveComboBox1 = 300,
    DirectoryListBox1 = 301,
    Btn_ok = IDOK,
    Btn_cancel = IDCANCEL,
    Btn_neu = 302
  };

  // ui: where a folder "Neu" could not make is told.
  Win32FolderDialog(HWND owner, Interaction& ui);
  ~Win32FolderDialog();
  Win32FolderDialog(const Win32FolderDialog&) = delete;
  Win32FolderDialog& operator=(const Win32FolderDialog&) = delete;

  HWND hwnd() const { return hwnd_; }
  void SetStartDir(const std::string& path);
  // Shows the dialog modally: the confirmed folder, or nothing after Abbruch.
  std::optional<std::string> showModal();

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);
  void showRows();
  void showDrive();
  void drawRow(const DRAWITEMSTRUCT& item);
  void Btn_NeuClick();
  void finish(bool ok);

  HWND owner_;
  Interaction& ui_;
  HWND hwnd_ = nullptr;
  FolderBrowser browser_;
  bool done_ = false;
  bool ok_ = false;
};

// The index of the row's icon in the system's list of small icons (systemSmallIcons()), -1 where
// the system gives none.
int systemIconOf(const FolderRow& row);
HIMAGELIST systemSmallIcons();

// The box "Neuer Ordner" that asks for the name of a new folder in the given folder: the name, or
// nothing after Abbruch.
std::optional<std::string> askFolderName(HWND owner, const std::string& folder);
