// The Win32 folder dialog on its own, without the main window: where it opens, what its list
// leaves out and the icons it draws.
#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>

#include <algorithm>

#include "file_services.h"
#include "folder_browser.h"
#include "scripted_interaction.h"
#include "temp_folder.h"
#include "user_folders.h"
#include "win32_folder_dialog.h"
#include "win32_window.h"

namespace {

using D = Win32FolderDialog;

HWND folderList(HWND dialog) {
  return GetDlgItem(dialog, D::DirectoryListBox1);
}

// LB_GETTEXTLEN does not count the terminating null but LB_GETTEXT writes it, hence the + 1; the
// second resize cuts it off again. The index must be that of an existing row.
std::string itemText(HWND list, LRESULT i) {
  std::wstring text(std::size_t(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
  text.resize(std::size_t(SendMessageW(list, LB_GETTEXT, i, LPARAM(text.data()))));
  return utf8Text(text);
}

// Rows are indented by two blanks a level.
int levelOf(const std::string& item) {
  // Four leading blanks give level 2.
  return int(item.find_first_not_of(' ') / 2);
}
std::string nameOf(const std::string& item) {
  return item.substr(item.find_first_not_of(' '));
}

// The rows below the current folder (the highlighted one at the dialog's start).
std::vector<std::string> subfolders(HWND list) {
  // Counts on the list ending with the children of the current folder. Without a selection
  // LB_GETCURSEL gives -1, and every row would be returned.
  std::vector<std::string> names;
  const LRESULT current = SendMessageW(list, LB_GETCURSEL, 0, 0);
  for (LRESULT i = current + 1; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i)
    names.push_back(nameOf(itemText(list, i)));
  return names;
}

std::string currentName(HWND list) {
  return nameOf(itemText(list, SendMessageW(list, LB_GETCURSEL, 0, 0)));
}

// A bitmap of 32-bit pixels to draw into.
struct Canvas {
  Canvas(int w, int h) : width(w) {
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so row 0 is the upper one, as at() expects.
    // Rows of 32-bit pixels have no padding, so y * width finds the row.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    dc = CreateCompatibleDC(nullptr);
    bitmap =
        CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back in first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // The top byte carries no colour; masking it lets pixels from different drawing calls compare
  // equal.
  std::uint32_t at(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
  // Copies a square row by row. Nothing checks the bounds, so the square must lie inside the
  // bitmap.
  std::vector<std::uint32_t> block(int x, int y, int size) const {
    std::vector<std::uint32_t> out;
    for (int dy = 0; dy < size; ++dy)
      for (int dx = 0; dx < size; ++dx) out.push_back(at(x + dx, y + dy));
    return out;
  }
  int width;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  // Memory owned by the bitmap: valid until DeleteObject and not to be freed separately.
  std::uint32_t* bits = nullptr;
};

// The directory attribute counts only if flags contain SHGFI_USEFILEATTRIBUTES; the shell then
// goes by the attribute and does not look the path up on disk.
int systemIcon(const std::wstring& path, UINT flags) {
  SHFILEINFOW info{};
  SHGetFileInfoW(path.c_str(), FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                 SHGFI_SYSICONINDEX | SHGFI_SMALLICON | flags);
  return info.iIcon;
}

class Win32FolderDialogAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b", ".schlagmerge-verlauf", "versteckt"})
      createFolders(pathIn(start, name));
  }

  TempFolder tmp;
  std::string start = cleanAbsolutePath(pathIn(tmp.path(), "start"));
  ScriptedInteraction ui;
  // Constructed before SetUp creates the folders, so a test calls SetStartDir afterwards. hwnd
  // must stay declared below it, being initialised from it.
  D dialog{nullptr, ui};
  HWND hwnd = dialog.hwnd();
};

TEST_F(Win32FolderDialogAlone, OpensAtTheNearestExistingFolderElseInTheDocuments) {
  // Two missing levels, so the search has to climb more than one step to reach "start".
  const std::string missing = pathIn(pathIn(start, "fehlt"), "tiefer");
  dialog.SetStartDir(missing);
  EXPECT_EQ(currentName(folderList(hwnd)), "start");

  const std::string documents = cleanAbsolutePath(knownFolder(KnownFolder::Documents));
  ASSERT_TRUE(folderExists(documents)) << documents;
  for (const std::string& nowhere : {std::string(), std::string("Ziel"), std::string("Q:\\Ziel")}) {
    // A new dialog for each path, so that a folder left from the previous one cannot satisfy the
    // check.
    D fresh(nullptr, ui);
    fresh.SetStartDir(nowhere);
    EXPECT_EQ(currentName(folderList(fresh.hwnd())), fileNameOf(documents)) << nowhere;
  }
}

TEST_F(Win32FolderDialogAlone, OurOwnFoldersAndFoldersMarkedHiddenAreNotListed) {
  const std::wstring marked = wideText(pathIn(start, "versteckt"));
  ASSERT_TRUE(SetFileAttributesW(marked.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_NE(GetFileAttributesW(marked.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u)
      << "the file system keeps no hidden mark";
  dialog.SetStartDir(start);
  EXPECT_EQ(subfolders(folderList(hwnd)), (std::vector<std::string>{"a", "b"}));
}

// Each row shows the system's icon: the drive's for the root, an open folder for the folders
// down to the current one, a closed folder for its subfolders.
TEST_F(Win32FolderDialogAlone, EveryRowShowsTheSystemsIconForIt) {
  dialog.SetStartDir(start);
  HWND list = folderList(hwnd);
  RECT client;
  GetClientRect(list, &client);
  Canvas shown(client.right, client.bottom);
  // The list draws itself into the canvas, so the result does not depend on what covers the window
  // on the screen.
  SendMessageW(list, WM_PRINTCLIENT, WPARAM(shown.dc), PRF_CLIENT | PRF_ERASEBKGND);

  const LRESULT current = SendMessageW(list, LB_GETCURSEL, 0, 0);
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  ASSERT_GE(count, current + 3);
  std::string path;
  for (LRESULT i = 0; i < count; ++i) {
    const std::string item = itemText(list, i);
    // Rows down to the current one extend the path name by name; rows below it keep the current
    // folder's path, because their icon is chosen by attribute alone.
    path = i == 0 ? nameOf(item) : i <= current ? pathIn(path, nameOf(item)) : path;
    const UINT kind = i == 0 ? 0 : SHGFI_USEFILEATTRIBUTES | (i <= current ? SHGFI_OPENICON : 0);
    RECT row;
    SendMessageW(list, LB_GETITEMRECT, i, LPARAM(&row));
    if (row.bottom > client.bottom) break;  // below what the list shows
    // The icon starts 2 pixels in, plus 8 a level: at level 3 it is row.left + 26.
    const int x = row.left + 2 + levelOf(item) * 8, y = row.top;
    // Sampled near the right edge for each row, as the highlighted row has a background of its
    // own.
    const std::uint32_t background = shown.at(row.right - 2, row.top + 1);

    Canvas expected(16, 16);
    // A pixel holds red in its high byte while a COLORREF holds it in the low one, so the channels
    // are taken apart and put together by RGB.
    HBRUSH brush =
        CreateSolidBrush(RGB(background >> 16, (background >> 8) & 0xFF, background & 0xFF));
    RECT all{0, 0, 16, 16};
    FillRect(expected.dc, &all, brush);
    DeleteObject(brush);
    ImageList_Draw(systemSmallIcons(), systemIcon(wideText(path), kind), expected.dc, 0, 0,
                   ILD_TRANSPARENT);
    const std::vector<std::uint32_t> icon = shown.block(x, y, 16);
    // Without this check, two squares of plain background would pass as equal icons.
    EXPECT_NE(std::count(icon.begin(), icon.end(), background), 16 * 16) << "no icon in row " << i;
    EXPECT_EQ(icon, expected.block(0, 0, 16)) << item;
  }
}

}  // namespace
