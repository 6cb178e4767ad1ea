/*
 * Connects the controls of the main window to MainWindowLogic in both directions. Notifications
 * from the controls come through proc and handle to command, which calls the matching logic
 * method; the logic answers through the MainWindowView methods, which read and write the controls.
 * The constructor creates the controls before it calls FormCreate, since the view methods need
 * them. Destroying the window posts the quit message that ends runMessageLoop.
 */
#include "win32_main_window.h"

#include <commctrl.h>

#include "program_run.h"
#include "win32_folder_dialog.h"
#include "win32_history_dialog.h"
#include "win32_window.h"

namespace {

constexpr wchar_t kWindowClass[] = L"SchlagmergeForm1";
constexpr int kClientWidth = 503, kClientHeight = 453;
constexpr int kYearItemHeight = 13;

int fieldId(FolderField field) {
  switch (field) {
    case FolderField::Quelle1:
      return Win32MainWindow::Edit1;
    case FolderField::Quelle2:
      return Win32MainWindow::Edit2;
    case FolderField::Ziel:
      break;
  }
  return Win32MainWindow::Edit3;
}

// A multi-line edit box keeps Tab for itself; the protocol passes it on, as the other controls do.
LRESULT CALLBACK protocolProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR) {
  if (msg == WM_GETDLGCODE) {
    // The dialog code asks with the key message in lParam, or with null when it asks in general.
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    const LRESULT code = DefSubclassProc(hwnd, msg, wParam, lParam);
    // For Tab alone the box's claim on the key is dropped, so IsDialogMessageW moves the focus.
    // Other keys keep the box's own answer, so Enter still starts a new line in it.
    if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB)
      return code & ~(DLGC_WANTTAB | DLGC_WANTALLKEYS);
    return code;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// logic_ receives this object as its view before hwnd_ and the controls exist, so the work that
// touches the view waits for FormCreate at the end.
Win32MainWindow::Win32MainWindow(ProgramRun& run, std::string dataFolder)
    : run_(run), logic_(run, *this) {
  registerWindowClass(kWindowClass, proc);
  hwnd_ = makeTopWindow(kWindowClass, L"Glebaro Schlagedaten zusammenführen", kClientWidth,
                        kClientHeight, nullptr, this);
  const DWORD tab = WS_VISIBLE | WS_TABSTOP;
  const DWORD edit = tab | ES_AUTOHSCROLL;
  const DWORD button = tab | BS_PUSHBUTTON | BS_NOTIFY;
  // In tab order; the labels are no tab stops.
  const ControlPlan controls[] = {
      {L"EDIT", Edit1, 96, 16, 281, 21, L"", edit, WS_EX_CLIENTEDGE},
      {L"EDIT", Edit2, 96, 64, 281, 21, L"", edit, WS_EX_CLIENTEDGE},
      {L"EDIT", Edit3, 96, 120, 281, 21, L"", edit, WS_EX_CLIENTEDGE},
      {L"BUTTON", Button1, 384, 16, 25, 25, L"...", button},
      {L"BUTTON", Button2, 384, 64, 25, 25, L"...", button},
      {L"BUTTON", Button3, 384, 120, 25, 25, L"...", button},
      {L"EDIT", Memo1, 8, 152, 489, 257, L"",
       tab | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL, WS_EX_CLIENTEDGE},
      {L"BUTTON", Button4, 64, 416, 75, 25, L"Start", button},
      {L"BUTTON", Button5, 152, 416, 137, 25, L"Protokoll drucken",
       WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON},
      // Between Start and Beenden, where only the hidden print button lies.
      {L"BUTTON", Button7, 184, 416, 75, 25, L"Verlauf…", button},
      {L"LISTBOX", ListBox1, 424, 32, 65, 113, L"",
       tab | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, WS_EX_CLIENTEDGE},
      {L"BUTTON", Button6, 304, 416, 97, 25, L"Beenden", button},
      {L"STATIC", Label1, 8, 24, 77, 13, L"Ordner 1. Quelle", WS_VISIBLE, 0, true},
      {L"STATIC", Label2, 8, 72, 77, 13, L"Ordner 2. Quelle", WS_VISIBLE, 0, true},
      {L"STATIC", Label3, 8, 120, 47, 13, L"Zielordner", WS_VISIBLE, 0, true},
      {L"STATIC", Label4, 432, 16, 42, 13, L"Erntejahr", WS_VISIBLE, 0, true},
  };
  for (const ControlPlan& c : controls) makeControl(hwnd_, c);
  // Comes after makeControl has sent the font, because a list box derives its row height from a
  // newly set font.
  SendMessageW(item(ListBox1), LB_SETITEMHEIGHT, 0, kYearItemHeight);
  SetWindowSubclass(item(Memo1), protocolProc, 1, 0);
  logic_.FormCreate(dataFolder);
}

Win32MainWindow::~Win32MainWindow() {
  // After WM_CLOSE the window is already gone while this object still lives, hence the check.
  if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

void Win32MainWindow::show(int how) {
  ShowWindow(hwnd_, how);
  UpdateWindow(hwnd_);
  SetFocus(item(Edit1));
}

LRESULT CALLBACK Win32MainWindow::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // hwnd_ is set once makeTopWindow has returned. Messages sent during creation therefore get the
  // default handling and do not reach a half-built object.
  if (self == nullptr || self->hwnd_ != hwnd) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return self->handle(msg, wParam, lParam);
}

LRESULT Win32MainWindow::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // The default dialog procedure would move the focus for this message. This window has a class
    // of its own and DefWindowProcW does not do it, so moveFocus does.
    case WM_NEXTDLGCTL:
      moveFocus(hwnd_, wParam, lParam);
      return 0;
    case WM_COMMAND:
      command(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

// The notification codes overlap between kinds of control, so each code is tested together with
// the ids it belongs to. Going from Edit1 to Edit2 sends both EN_KILLFOCUS and EN_SETFOCUS, so
// Edit1Exit runs twice and has to bear repetition. The buttons report focus because they are
// created with BS_NOTIFY.
void Win32MainWindow::command(int id, int code) {
  const bool entered = ((id == Edit2 || id == Edit3 || id == Memo1) && code == EN_SETFOCUS) ||
                       ((id == Button2 || id == Button3) && code == BN_SETFOCUS) ||
                       (id == ListBox1 && code == LBN_SETFOCUS);
  // Edit1 left for a control that has no enter event of its own refreshes the list too.
  const bool left = id == Edit1 && code == EN_KILLFOCUS;
  if (entered || left) {
    logic_.handle([this] { logic_.Edit1Exit(); });
    return;
  }
  if (code != BN_CLICKED) return;
  // Enter and Escape can arrive here as IDOK and IDCANCEL. No control of this window has these
  // ids, so they do nothing.
  switch (id) {
    case Button1:
      logic_.handle([this] { logic_.Button1Click(); });
      break;
    case Button2:
      logic_.handle([this] { logic_.Button2Click(); });
      break;
    case Button3:
      logic_.handle([this] { logic_.Button3Click(); });
      break;
    case Button4:
      logic_.handle([this] { logic_.Button4Click(); });
      break;
    case Button6:
      logic_.handle([this] { logic_.Button6Click(); });
      break;
    case Button7:
      logic_.handle([this] { logic_.Button7Click(); });
      break;
  }
}

std::string Win32MainWindow::folderText(FolderField field) const {
  return utf8Text(windowText(item(fieldId(field))));
}

void Win32MainWindow::setFolderText(FolderField field, const std::string& text) {
  SetWindowTextW(item(fieldId(field)), wideText(text).c_str());
}

// The list box has no LBS_SORT, so a row's index equals its index in items; selected and
// selectedYear() depend on that. Resetting the content also drops the old selection, so without
// selected no year is marked.
void Win32MainWindow::showYears(const std::vector<std::string>& items,
                                std::optional<std::size_t> selected) {
  HWND list = item(ListBox1);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& year : items)
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wideText(year).c_str()));
  if (selected) SendMessageW(list, LB_SETCURSEL, *selected, 0);
}

std::optional<std::size_t> Win32MainWindow::selectedYear() const {
  const LRESULT sel = SendMessageW(item(ListBox1), LB_GETCURSEL, 0, 0);
  if (sel == LB_ERR) return std::nullopt;
  return std::size_t(sel);
}

// The user may have moved the caret or marked text, so an empty selection is first set at the end;
// otherwise the new line would replace the marked text. The line break goes in front: after "A"
// and "B" the box holds "\r\nA\r\nB".
void Win32MainWindow::appendProtocolLine(const std::string& line) {
  HWND memo = item(Memo1);
  const int end = GetWindowTextLengthW(memo);
  SendMessageW(memo, EM_SETSEL, end, end);
  const std::wstring text = L"\r\n" + wideText(line);
  SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(memo, EM_SCROLLCARET, 0, 0);
}

// Splits at each CR LF and keeps empty lines: "\r\nA" gives "" and "A". An empty box gives one
// empty line, so the result is never empty.
std::vector<std::string> Win32MainWindow::protocolLines() const {
  const std::string text = utf8Text(windowText(item(Memo1)));
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

// Nothing in this class enables Button4 again, so after a merge Start stays off for the life of
// the window.
void Win32MainWindow::mergeEnded() {
  EnableWindow(item(Button4), FALSE);
  EnableWindow(item(Button5), TRUE);
}

std::optional<std::string> Win32MainWindow::chooseFolder(const std::string& startFolder) {
  Win32FolderDialog dialog(hwnd_, run_.ui());
  dialog.SetStartDir(startFolder);
  return dialog.showModal();
}

void Win32MainWindow::showHistory(HistoryDialogLogic& dialog) {
  // The dialog lives on the stack and refers to the caller's logic object, which must outlast this
  // call. showModal returns when the dialog is finished.
  Win32HistoryDialog shown(hwnd_, dialog);
  shown.showModal();
}

void Win32MainWindow::close() {
  // Posted, not sent: the window is destroyed once the loop fetches the message, so a logic method
  // that calls close() can still return through a living window.
  PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

int runMessageLoop() {
  MSG msg;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The keys are handled for the top-level window that holds the message's target. A message
    // without a window has no such ancestor and is dispatched directly. When IsDialogMessageW
    // returns true it has already processed the message, so it must not be dispatched again.
    HWND top = GetAncestor(msg.hwnd, GA_ROOT);
    if (top != nullptr && IsDialogMessageW(top, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return int(msg.wParam);
}
