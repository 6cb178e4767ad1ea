/*
 * Shows the history rows in a report list view and runs the window as a modal dialog. The
 * constructor builds the window and fills the list once from HistoryDialogLogic. From then on the
 * list's selection is the state read back: a change of selection asks the logic again whether
 * Btn_zurueckholen may be enabled. Closing, or a restore the logic accepts, sets done_, the flag
 * on which runModal leaves its loop. The window is then merely hidden, and the destructor destroys
 * it.
 */
#include "win32_history_dialog.h"

#include <commctrl.h>

#include "win32_window.h"

namespace {

using namespace history_layout;

constexpr wchar_t kDialogClass[] = L"SchlagmergeVerlauf";

ControlPlan plan(const wchar_t* windowClass, int id, const Place& p, const wchar_t* caption,
                 DWORD style, DWORD exStyle = 0) {
  return {windowClass, id, p.x, p.y, p.w, p.h, caption, style, exStyle};
}

void addColumns(HWND list) {
  const auto& names = HistoryDialogLogic::columns();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // pszText needs a writable buffer, and the list reads it during the SendMessageW call, so the
    // string has to live until the end of the loop body.
    std::wstring name = wideText(names[i]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = i == 0 || i + 1 == names.size() ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = kColumnWidths[i];
    column.pszText = name.data();
    SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
}

// Cell 0 inserts the row and the later cells fill its subitems, so the cells must go in ascending
// order. Each row needs at least one cell: a row without any would not be inserted, and the list's
// indexes would no longer match those of rows, on which highlighted() relies.
void addRows(HWND list, const std::vector<HistoryRow>& rows) {
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
      std::wstring text = wideText(rows[r].cells[c]);
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = int(r);
      item.iSubItem = int(c);
      item.pszText = text.data();
      SendMessageW(list, c == 0 ? LVM_INSERTITEMW : LVM_SETITEMW, 0,
                   reinterpret_cast<LPARAM>(&item));
    }
}

}  // namespace

Win32HistoryDialog::Win32HistoryDialog(HWND owner, HistoryDialogLogic& logic)
    : owner_(owner), logic_(logic) {
  // The list view class has to be registered before makeControl creates a window of it.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  registerWindowClass(kDialogClass, proc);
  hwnd_ = makeTopWindow(kDialogClass, L"Verlauf", kClientWidth, kClientHeight, owner, this);
  const DWORD tab = WS_VISIBLE | WS_TABSTOP;
  // A plan holds a bare pointer to its caption, so these strings are kept in locals until the
  // controls exist.
  const std::wstring heading = wideText(logic_.heading());
  const std::wstring note = wideText(logic_.note());
  makeControl(hwnd_, plan(L"STATIC", Heading, kHeading, heading.c_str(),
                          WS_VISIBLE | SS_PATHELLIPSIS | SS_NOPREFIX));
  HWND list = makeControl(
      hwnd_, plan(WC_LISTVIEWW, List, kList, L"",
                  tab | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                  WS_EX_CLIENTEDGE));
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  addColumns(list);
  addRows(list, logic_.rows());
  if (const auto first = logic_.firstRow()) {
    LVITEMW state{};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, *first, reinterpret_cast<LPARAM>(&state));
  }
  makeControl(hwnd_, plan(L"STATIC", Note, kNote, note.c_str(), WS_VISIBLE | SS_NOPREFIX));
  makeControl(
      hwnd_, plan(L"BUTTON", Btn_zurueckholen, kZurueckholen, L"Zurückholen", tab | BS_PUSHBUTTON));
  makeControl(hwnd_,
              plan(L"BUTTON", Btn_schliessen, kSchliessen, L"Schließen", tab | BS_PUSHBUTTON));
  // Selecting the first row above already notified showRestorable(), but at that time the button
  // did not exist. This call sets its real state, also for an empty list.
  showRestorable();
}

Win32HistoryDialog::~Win32HistoryDialog() {
  DestroyWindow(hwnd_);
}

void Win32HistoryDialog::showModal() {
  // Reset so that the same object can be shown again after an earlier run ended with done_ set.
  done_ = false;
  SetFocus(GetDlgItem(hwnd_, List));
  runModal(hwnd_, owner_, done_);
}

// The search starts before the first row (-1) and gives -1 when no row is selected. LVS_SINGLESEL
// allows at most one hit.
std::optional<std::size_t> Win32HistoryDialog::highlighted() const {
  const LRESULT row =
      SendMessageW(GetDlgItem(hwnd_, List), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED);
  if (row < 0) return std::nullopt;
  return std::size_t(row);
}

void Win32HistoryDialog::showRestorable() {
  EnableWindow(GetDlgItem(hwnd_, Btn_zurueckholen), logic_.canRestore(highlighted()));
}

void Win32HistoryDialog::ZurueckholenClick() {
  // When the logic returns false the dialog stays open with its selection unchanged.
  if (logic_.Zurueckholen(highlighted())) done_ = true;
}

LRESULT CALLBACK Win32HistoryDialog::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  auto* self = reinterpret_cast<Win32HistoryDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->hwnd_ != hwnd) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return self->handle(msg, wParam, lParam);
}

LRESULT Win32HistoryDialog::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NEXTDLGCTL:
      moveFocus(hwnd_, wParam, lParam);
      return 0;
    case WM_CLOSE:
      done_ = true;
      return 0;
    case WM_NOTIFY: {
      const auto* note = reinterpret_cast<const NMHDR*>(lParam);
      // Moving the selection changes two rows, the one left and the one reached, so this can run
      // more than once per step. It reads the current selection afresh and so ends with the right
      // state.
      if (note->idFrom == List && note->code == LVN_ITEMCHANGED) showRestorable();
      if (note->idFrom == List && note->code == NM_DBLCLK) ZurueckholenClick();
      return 0;
    }
    // IsDialogMessageW turns Enter into IDOK and Escape into IDCANCEL. The two buttons carry these
    // ids, so keys and clicks arrive here alike.
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case Btn_zurueckholen:
          ZurueckholenClick();
          return 0;
        case Btn_schliessen:
          done_ = true;
          return 0;
      }
      break;
  }
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}
