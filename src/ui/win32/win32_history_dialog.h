#pragma once

#include <windows.h>

#include <optional>

#include "history_dialog_logic.h"

// The dialog "Verlauf" in plain Win32: the states of a folder's history in a list view,
// "Zurückholen" and "Schließen". A view over HistoryDialogLogic. Enter is Zurückholen, Escape
// is Schließen.
class Win32HistoryDialog {
 public:
  enum Id {
    Heading = 500,
    List = 501,
    Note = 502,
    Btn_zurueckholen = IDOK,
    Btn_schliessen = IDCANCEL
  };

  Win32HistoryDialog(HWND owner, HistoryDialogLogic& logic);
  ~Win32HistoryDialog();
  Win32HistoryDialog(const Win32HistoryDialog&) = delete;
  Win32HistoryDialog& operator=(const Win32HistoryDialog&) = delete;

  // Shows the dialog modally until it is closed or a restore ran.
  void showModal();

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);
  std::optional<std::size_t> highlighted() const;
  void showRestorable();
  void ZurueckholenClick();

  HWND owner_;
  HistoryDialogLogic& logic_;
  HWND hwnd_ = nullptr;
  bool done_ = false;
};
