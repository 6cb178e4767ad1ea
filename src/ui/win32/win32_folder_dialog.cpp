/*
 * Shows a FolderBrowser in a plain Win32 window with a drive box, an owner-drawn folder list and
 * three buttons. Window messages reach handle through proc; handle changes the browser, and
 * showRows then fills the controls from it again. Control items stand in the same order as the
 * browser's drives and rows, so their indexes are used for both. showModal runs until finish sets
 * done_, and the window itself lives as long as the object. A smaller modal window at the end asks
 * for the name of a new folder.
 */
#include "win32_folder_dialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include <filesystem>

#include "drives.h"
#include "user_folders.h"
#include "win32_window.h"

namespace {

constexpr wchar_t kDialogClass[] = L"SchlagmergeSelectDir";
constexpr wchar_t kNameBoxClass[] = L"SchlagmergeFolderName";
// Outer size 290 x 233 less the frame of a dialog window.
constexpr int kClientWidth = 284, kClientHeight = 207;
constexpr int kFolderRowHeight = 16;

// Where the list starts when the field names no folder on a drive: the user's documents, where
// the data folders are offered; the process's current folder (for an installed program its
// own, which the user may not write into) only where the system names no documents folder.
std::string firstFolder() {
  const std::string documents = knownFolder(KnownFolder::Documents);
  if (!documents.empty()) return documents;
  // With an error code current_path does not throw. The empty text returned on failure cannot be
  // opened, so the browser falls back to its first drive.
  std::error_code error;
  const std::wstring cwd = std::filesystem::current_path(error).wstring();
  return error ? std::string() : utf8Text(cwd);
}

// Pixels a row is indented per level, and the room its icon takes.
constexpr int kIndentStep = 8, kIconSize = 16, kIconGap = 4;

}  // namespace

Win32FolderDialog::Win32FolderDialog(HWND owner, Interaction& ui)
    : owner_(owner), ui_(ui), browser_(driveRoots(), firstFolder()) {
  registerWindowClass(kDialogClass, proc);
  // Messages sent while the window is being created arrive before hwnd_ is set; proc leaves those
  // to the default handling.
  hwnd_ = makeTopWindow(kDialogClass, L"Verzeichnis", kClientWidth, kClientHeight, owner, this);
  const DWORD tab = WS_VISIBLE | WS_TABSTOP;
  makeControl(hwnd_, {L"COMBOBOX", DriveComboBox1, 8, 8, 177, 200, L"",
                      tab | CBS_DROPDOWNLIST | WS_VSCROLL});
  HWND list = makeControl(hwnd_, {L"LISTBOX", DirectoryListBox1, 8, 32, 177, 161, L"",
                                  tab | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED |
                                      LBS_HASSTRINGS | WS_VSCROLL,
                                  WS_EX_CLIENTEDGE});
  // handle does not answer the list's WM_MEASUREITEM, so the row height is set here.
  SendMessageW(list, LB_SETITEMHEIGHT, 0, kFolderRowHeight);
  makeControl(hwnd_, {L"BUTTON", Btn_ok, 200, 40, 75, 25, L"Ok", tab | BS_PUSHBUTTON});
  makeControl(hwnd_, {L"BUTTON", Btn_cancel, 200, 72, 75, 25, L"Abbruch", tab | BS_PUSHBUTTON});
  makeControl(hwnd_, {L"BUTTON", Btn_neu, 200, 104, 75, 25, L"Neu", tab | BS_PUSHBUTTON});
  HWND drives = GetDlgItem(hwnd_, DriveComboBox1);
  // The box has no sorting style, so item i is drives()[i]; handle relies on that when a drive is
  // chosen.
  for (const std::string& root : browser_.drives())
    SendMessageW(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wideText(root).c_str()));
  showRows();
}

Win32FolderDialog::~Win32FolderDialog() {
  // The members still exist here, so messages sent during the destruction can still be handled.
  DestroyWindow(hwnd_);
}

void Win32FolderDialog::SetStartDir(const std::string& path) {
  browser_.SetStartDir(path);
  showRows();
}

void Win32FolderDialog::showDrive() {
  const auto& drives = browser_.drives();
  for (std::size_t i = 0; i < drives.size(); ++i)
    if (drives[i] == browser_.drive())
      SendMessageW(GetDlgItem(hwnd_, DriveComboBox1), CB_SETCURSEL, i, 0);
}

void Win32FolderDialog::showRows() {
  HWND list = GetDlgItem(hwnd_, DirectoryListBox1);
  // Redrawing is off while the list is refilled, which avoids flicker; the InvalidateRect below
  // then paints it once.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const FolderRow& row : browser_.rows()) {
    // drawRow paints the name from the browser's row and indents by pixels; this string, with two
    // spaces a level, is only what the list itself holds.
    const std::wstring text = std::wstring(std::size_t(row.level) * 2, L' ') + wideText(row.name);
    const LRESULT item =
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The icon is looked up once per filling and kept with the item, so that painting need not ask
    // the shell again.
    SendMessageW(list, LB_SETITEMDATA, item, systemIconOf(row));
  }
  SendMessageW(list, LB_SETCURSEL, browser_.currentRow(), 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  showDrive();
}

std::optional<std::string> Win32FolderDialog::showModal() {
  // Cleared on each call, since finish left it true after an earlier use.
  done_ = false;
  SetFocus(GetDlgItem(hwnd_, DirectoryListBox1));
  runModal(hwnd_, owner_, done_);
  if (!ok_) return std::nullopt;
  return browser_.selectedDir();
}

void Win32FolderDialog::finish(bool ok) {
  if (ok) {
    const LRESULT sel = SendMessageW(GetDlgItem(hwnd_, DirectoryListBox1), LB_GETCURSEL, 0, 0);
    // Without a highlighted row LB_GETCURSEL gives LB_ERR, and the browser then takes its current
    // folder.
    browser_.ok(sel == LB_ERR ? std::nullopt : std::optional<std::size_t>(std::size_t(sel)));
  } else {
    browser_.cancel();
  }
  ok_ = ok;
  // Only ends the modal loop; the window is destroyed by the destructor, so the controls can still
  // be read.
  done_ = true;
}

void Win32FolderDialog::Btn_NeuClick() {
  const std::optional<std::string> name = askFolderName(hwnd_, browser_.folder());
  if (!name) return;
  const FolderBrowser::Made made = browser_.makeFolder(*name);
  // Must come before the new row is highlighted, because showRows empties the list and highlights
  // the current folder.
  showRows();
  if (made.row)
    SendMessageW(GetDlgItem(hwnd_, DirectoryListBox1), LB_SETCURSEL, *made.row, 0);
  else if (!made.failure.empty())
    ui_.messageBox(BoxKind::Error, made.failure, BoxButtons::Ok, 0);
  SetFocus(GetDlgItem(hwnd_, DirectoryListBox1));
}

int systemIconOf(const FolderRow& row) {
  SHFILEINFOW info{};
  // A drive shows its own icon; a folder the system's icon for a folder, open for the current
  // folder and the ones above it, which a folder's own look need not be asked of the disk for.
  const std::wstring path = wideText(row.path);
  // The root row, level 0 and open, asks for its real icon in the open form. A closed subfolder at
  // level 2 is answered from the directory attribute alone.
  const UINT flags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON |
                     (row.level == 0 ? 0 : SHGFI_USEFILEATTRIBUTES) |
                     (row.open ? SHGFI_OPENICON : 0);
  // The return value is the system's image list, which must not be destroyed here; the icon's
  // index in it comes back in info. A failure becomes -1, which drawRow takes as no icon.
  const HIMAGELIST images = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(path.c_str(), FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, flags));
  return images == nullptr ? -1 : info.iIcon;
}

// One list for the whole process, owned by the system.
HIMAGELIST systemSmallIcons() {
  static const HIMAGELIST images = [] {
    SHFILEINFOW info{};
    // The name need not exist on disk, as SHGFI_USEFILEATTRIBUTES makes the shell go by the
    // attribute. The indexes from systemIconOf refer to this same small-icon list.
    return reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                       SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
  }();
  return images;
}

void Win32FolderDialog::drawRow(const DRAWITEMSTRUCT& item) {
  // An empty list is drawn with item ID -1, which as an unsigned number is larger than any row
  // count and so ends here.
  if (item.itemID >= browser_.rows().size()) return;
  const FolderRow& row = browser_.rows()[item.itemID];
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // At level 2 the icon starts 2 + 2 * 8 = 18 pixels from the left edge and the text at 18 + 16 +
  // 4 = 38.
  const int x = item.rcItem.left + 2 + row.level * kIndentStep;
  const int height = item.rcItem.bottom - item.rcItem.top;
  if (const int icon = int(item.itemData); icon >= 0)
    ImageList_Draw(systemSmallIcons(), icon, item.hDC, x,
                   item.rcItem.top + (height - kIconSize) / 2, ILD_TRANSPARENT);
  RECT text = item.rcItem;
  text.left = x + kIconSize + kIconGap;
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const std::wstring name = wideText(row.name);
  // DT_NOPREFIX keeps an ampersand in a folder name visible; otherwise it would underline the next
  // letter.
  DrawTextW(item.hDC, name.c_str(), int(name.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}

LRESULT CALLBACK Win32FolderDialog::proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The object's pointer comes with the creation data and is stored for later messages. Messages
  // before WM_NCCREATE find no pointer and get the default handling.
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  auto* self = reinterpret_cast<Win32FolderDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->hwnd_ != hwnd) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return self->handle(msg, wParam, lParam);
}

LRESULT Win32FolderDialog::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NEXTDLGCTL:
      moveFocus(hwnd_, wParam, lParam);
      return 0;
    case WM_CLOSE:
      // The message is not passed on, because DefWindowProcW would destroy the window, which is
      // the destructor's task.
      finish(false);
      return 0;
    case WM_DRAWITEM:
      if (wParam == DirectoryListBox1) {
        drawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      break;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case Btn_ok:
          finish(true);
          return 0;
        case Btn_cancel:
          finish(false);
          return 0;
        case Btn_neu:
          if (HIWORD(wParam) == BN_CLICKED) Btn_NeuClick();
          return 0;
        case DirectoryListBox1:
          if (HIWORD(wParam) == LBN_DBLCLK) {
            const LRESULT sel = SendMessageW(HWND(lParam), LB_GETCURSEL, 0, 0);
            // The rows include the folders above, so a double click leads up as well as down. If
            // the folder can no longer be opened, the list stays as it is.
            if (sel != LB_ERR && std::size_t(sel) < browser_.rows().size() &&
                browser_.openFolder(browser_.rows()[std::size_t(sel)].path))
              showRows();
          }
          return 0;
        case DriveComboBox1:
          if (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == CBN_KILLFOCUS) {
            const LRESULT sel = SendMessageW(HWND(lParam), CB_GETCURSEL, 0, 0);
            // A drive that cannot be shown makes setDrive return false, and the rows stay as they
            // were.
            if (sel != CB_ERR && std::size_t(sel) < browser_.drives().size() &&
                browser_.setDrive(browser_.drives()[std::size_t(sel)]))
              showRows();
          }
          return 0;
      }
      break;
  }
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

namespace {

// Lives on askFolderName's stack and is filled in by nameBoxProc through the pointer stored in the
// window; it has to outlast that window.
struct NameBox {
  bool done = false;
  bool ok = false;
  std::string name;
};

LRESULT CALLBACK nameBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  auto* box = reinterpret_cast<NameBox*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (box != nullptr) {
    if (msg == WM_NEXTDLGCTL) {
      moveFocus(hwnd, wParam, lParam);
      return 0;
    }
    if (msg == WM_CLOSE ||
        (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))) {
      // WM_CLOSE has no control ID in wParam, so the message is checked too and closing counts as
      // Abbruch.
      box->ok = msg == WM_COMMAND && LOWORD(wParam) == IDOK;
      // The name is read now, while the edit field (ID 400) still exists; askFolderName destroys
      // the window before it returns the name.
      box->name = utf8Text(windowText(GetDlgItem(hwnd, 400)));
      box->done = true;
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

std::optional<std::string> askFolderName(HWND owner, const std::string& folder) {
  registerWindowClass(kNameBoxClass, nameBoxProc);
  NameBox box;
  HWND hwnd = makeTopWindow(kNameBoxClass, L"Neuer Ordner", 300, 100, owner, &box);
  const std::wstring label = L"Name des neuen Ordners in " + wideText(folder) + L":";
  makeControl(hwnd, {L"STATIC", 401, 8, 8, 284, 26, label.c_str(), WS_VISIBLE | SS_PATHELLIPSIS});
  HWND edit = makeControl(hwnd, {L"EDIT", 400, 8, 38, 284, 21, L"",
                                 WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE});
  makeControl(hwnd, {L"BUTTON", IDOK, 136, 68, 75, 25, L"OK", WS_VISIBLE | WS_TABSTOP});
  makeControl(hwnd, {L"BUTTON", IDCANCEL, 217, 68, 75, 25, L"Abbruch", WS_VISIBLE | WS_TABSTOP});
  SetFocus(edit);
  runModal(hwnd, owner, box.done);
  DestroyWindow(hwnd);
  // Abbruch gives nullopt, but OK on an empty field gives an empty name, which makeFolder quietly
  // ignores.
  if (!box.ok) return std::nullopt;
  return box.name;
}
