/*
 * Drives the Win32 main window, and the folder and history dialogs opened from it, through window
 * messages. Tests prepare a temporary folder, call open(), then operate the controls and compare
 * what the window, the disk and the scripted message boxes show. A modal dialog holds up the click
 * that opens it, so its handling is queued beforehand in modalActions() and receives the dialog's
 * handle; answers to message boxes are queued in ui. TearDown expects both queues to be used up.
 */
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>

#include "file_services.h"
#include "program_run.h"
#include "records.h"
#include "scripted_interaction.h"
#include "synthetic_data.h"
#include "temp_folder.h"
#include "win32_folder_dialog.h"
#include "win32_history_dialog.h"
#include "win32_main_window.h"
#include "win32_window.h"

namespace {

using W = Win32MainWindow;
using D = Win32FolderDialog;
using H = Win32HistoryDialog;

// Handles what is queued, as the message loop does.
void pump() {
  MSG m;
  // PeekMessage does not wait, so the loop ends once the queue is empty.
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    HWND top = GetAncestor(m.hwnd, GA_ROOT);
    // Tab, Enter and Escape get their dialog meaning here. A message that was handled must not be
    // dispatched a second time.
    if (top != nullptr && IsDialogMessageW(top, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// A key as the user presses it on the control that has the focus.
void pressKey(HWND window, WPARAM key) {
  // Posted rather than sent, so the key passes through a message loop and IsDialogMessage can act
  // on it. Sent straight to the control, Enter would not reach the default button.
  PostMessageW(GetFocus() != nullptr ? GetFocus() : window, WM_KEYDOWN, key, 0);
  // Bits 30 and 31 mark a key that was down and is now released, as in a real WM_KEYUP.
  PostMessageW(GetFocus() != nullptr ? GetFocus() : window, WM_KEYUP, key, 0xC0000000);
}

std::vector<std::string> listItems(HWND list) {
  std::vector<std::string> items;
  const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    // Room for the terminating null, which the length leaves out: "2009" needs 5 characters and is
    // cut back to 4 by the resize.
    std::wstring text(std::size_t(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
    text.resize(std::size_t(SendMessageW(list, LB_GETTEXT, i, LPARAM(text.data()))));
    items.push_back(utf8Text(text));
  }
  return items;
}

std::string selectedItem(HWND list) {
  const LRESULT sel = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // No selection gives an empty string, so a comparison with a year fails without an exception
  // from at().
  return sel == LB_ERR ? std::string() : listItems(list).at(std::size_t(sel));
}

// The folder list row that shows the name (rows are indented by their level).
void highlightFolder(HWND dialog, const std::string& name) {
  // LB_SETCURSEL sends the dialog no selection notice, so the dialog has to read the highlight
  // when the key or button arrives. An unknown name leaves the highlight as it was; if several
  // rows match, the last one wins.
  HWND list = GetDlgItem(dialog, D::DirectoryListBox1);
  const auto items = listItems(list);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].find_first_not_of(' ') != std::string::npos &&
        items[i].substr(items[i].find_first_not_of(' ')) == name)
      SendMessageW(list, LB_SETCURSEL, i, 0);
}

// GetWindowRect answers in screen coordinates. Mapping both corners into the parent makes the
// result comparable with the layout table, wherever the window stands.
RECT clientRectOf(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The file stays empty: its name alone puts the year into the list.
void touchFieldFile(const std::string& folder, int year) {
  createFolders(folder);
  writeBytes(pathIn(folder, SchlagFileName(std::uint16_t(year))), {});
}

class Win32WindowTest : public ::testing::Test {
 protected:
  // Folders and files that the window should find at its start must exist before this call. The
  // window refers to run, which is therefore created first.
  void open() {
    run = std::make_unique<ProgramRun>(pathIn(tmp.path(), "schlagmerge.exe"), ui);
    window = std::make_unique<Win32MainWindow>(*run, tmp.path());
    window->show(SW_SHOW);
    pump();
  }
  void TearDown() override {
    // The window goes first, and pump then clears the messages it left behind, so that they do not
    // reach the next test.
    window.reset();
    pump();
    EXPECT_TRUE(modalActions().empty()) << "a scripted dialog did not open";
    // The queue is not a member of the fixture, so a leftover action would otherwise run in the
    // next test's dialog.
    modalActions().clear();
    EXPECT_TRUE(ui.answers.empty()) << "a scripted box answer was not used";
  }
  HWND item(int id) const { return window->item(id); }
  std::string text(int id) const { return utf8Text(windowText(item(id))); }
  // BM_CLICK is sent, so it returns only when the handler is done, including a modal dialog it
  // opened. Whatever is to operate that dialog must be queued before the click.
  void click(int id) { SendMessageW(item(id), BM_CLICK, 0, 0), pump(); }

  TempFolder tmp;
  ScriptedInteraction ui;
  std::unique_ptr<ProgramRun> run;
  std::unique_ptr<Win32MainWindow> window;
};

struct Layout {
  int id;
  RECT rect;  // left, top, right, bottom
  const char* caption;
};
// Edges in client pixels of the main window, not sizes: Button1 runs from 384 to 409 and is 25
// wide. A null caption is not checked, while "" demands an empty text.
const Layout kMainLayout[] = {
    {W::Label1, {8, 24, 85, 37}, "Ordner 1. Quelle"},
    {W::Label2, {8, 72, 85, 85}, "Ordner 2. Quelle"},
    {W::Label3, {8, 120, 55, 133}, "Zielordner"},
    {W::Label4, {432, 16, 474, 29}, "Erntejahr"},
    {W::Edit1, {96, 16, 377, 37}, nullptr},
    {W::Edit2, {96, 64, 377, 85}, nullptr},
    {W::Edit3, {96, 120, 377, 141}, nullptr},
    {W::Button1, {384, 16, 409, 41}, "..."},
    {W::Button2, {384, 64, 409, 89}, "..."},
    {W::Button3, {384, 120, 409, 145}, "..."},
    {W::Memo1, {8, 152, 497, 409}, ""},
    {W::Button4, {64, 416, 139, 441}, "Start"},
    {W::Button5, {152, 416, 289, 441}, "Protokoll drucken"},
    {W::ListBox1, {424, 32, 489, 145}, nullptr},
    {W::Button6, {304, 416, 401, 441}, "Beenden"},
    {W::Button7, {184, 416, 259, 441}, "Verlauf…"},
};

TEST_F(Win32WindowTest, WindowAndControlsFollowTheLayout) {
  open();
  EXPECT_EQ(utf8Text(windowText(window->hwnd())), "Glebaro Schlagedaten zusammenführen");
  RECT client;
  GetClientRect(window->hwnd(), &client);
  EXPECT_EQ(client.right, 503);
  EXPECT_EQ(client.bottom, 453);
  for (const Layout& c : kMainLayout) {
    SCOPED_TRACE(c.id);
    const RECT r = clientRectOf(item(c.id));
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.bottom, c.rect.bottom);
    // Labels grow to their caption where it is wider than the table says.
    if (c.id >= W::Label1 && c.id <= W::Label4)
      EXPECT_GE(r.right, c.rect.right);
    else
      EXPECT_EQ(r.right, c.rect.right);
    if (c.caption != nullptr) {
      EXPECT_EQ(text(c.id), c.caption);
    }
  }
  // Button7 lies inside the area of Button5 (184 to 259 within 152 to 289), so the two must not be
  // visible together.
  EXPECT_FALSE(IsWindowVisible(item(W::Button5)));
  EXPECT_FALSE(IsWindowEnabled(item(W::Button5)));
  EXPECT_EQ(GetFocus(), item(W::Edit1));
  // An untouched protocol reads as one empty line, not as no lines.
  EXPECT_EQ(window->protocolLines(), std::vector<std::string>{""});
}

TEST_F(Win32WindowTest, EveryCaptionFitsItsControlInTheFontItReallyGot) {
  open();
  for (const Layout& c : kMainLayout) {
    if (c.caption == nullptr || *c.caption == '\0') continue;
    SCOPED_TRACE(c.caption);
    HWND control = item(c.id);
    HDC dc = GetDC(control);
    // A device context starts with the system font, so the control's own font has to be selected
    // before anything is measured.
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    // Gives the face that was really selected; if the requested one is missing, Windows silently
    // substitutes another.
    GetTextFaceW(dc, LF_FACESIZE, face);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const std::wstring caption = windowText(control);
    SIZE size{};
    GetTextExtentPoint32W(dc, caption.c_str(), int(caption.size()), &size);
    ReleaseDC(control, dc);
    EXPECT_EQ(utf8Text(face), "MS Sans Serif");
    // A font of height -11: the characters without their internal leading are 11 pixels high.
    EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, 11);
    RECT r;
    GetClientRect(control, &r);
    const bool button = c.id >= W::Button1 && c.id <= W::Button7;
    // A button keeps a few pixels of its face around the caption.
    EXPECT_LE(size.cx, r.right - (button ? 6 : 0)) << utf8Text(caption);
    EXPECT_LE(size.cy, r.bottom) << utf8Text(caption);
  }
}

TEST_F(Win32WindowTest, TabVisitsTheControlsInTheLayoutsOrderAndLeavesTheProtocol) {
  open();
  SetFocus(item(W::Edit1));
  std::vector<int> visited;
  // Ten steps reach the other controls that take the focus and the eleventh returns to Edit1. This
  // also shows that Tab gets out of the multi-line Memo1.
  for (int i = 0; i < 11; ++i) {
    MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    ASSERT_TRUE(IsDialogMessageW(window->hwnd(), &tab));
    pump();
    visited.push_back(GetDlgCtrlID(GetFocus()));
  }
  // Button5 is hidden.
  EXPECT_EQ(visited,
            (std::vector<int>{W::Edit2, W::Edit3, W::Button1, W::Button2, W::Button3, W::Memo1,
                              W::Button4, W::Button7, W::ListBox1, W::Button6, W::Edit1}));
}

TEST_F(Win32WindowTest, YearListIsFilledAtStartAndAfterTheFolderDialog) {
  for (const int year : {2004, 2009, 2011, 2024})
    touchFieldFile(pathIn(tmp.path(), "Quelle1"), year);
  // Lies below Quelle1, and its 2007 must not appear in the first list: subfolders are not
  // searched.
  const std::string other = pathIn(pathIn(tmp.path(), "Quelle1"), "andere");
  touchFieldFile(other, 2007);
  open();
  EXPECT_EQ(listItems(item(W::ListBox1)),
            (std::vector<std::string>{"2004", "2009", "2011", "2024"}));
  EXPECT_EQ(selectedItem(item(W::ListBox1)), "2024");

  // Runs while click() below is still waiting for the dialog. The posted Enter is handled after
  // the action has returned.
  modalActions().push_back([](HWND dialog) {
    SetFocus(GetDlgItem(dialog, D::DirectoryListBox1));
    highlightFolder(dialog, "andere");
    pressKey(dialog, VK_RETURN);
  });
  click(W::Button1);
  EXPECT_EQ(text(W::Edit1), other);
  EXPECT_EQ(listItems(item(W::ListBox1)), std::vector<std::string>{"2007"});
  EXPECT_EQ(selectedItem(item(W::ListBox1)), "2007");
}

TEST_F(Win32WindowTest, StartOnSampleDataWritesTheTargetByteForByteAsOnLinux) {
  // The golden files belong to these counts, seeds and first numbers. A change to one of them
  // calls for new golden files.
  writeSyntheticYear(
      pathIn(tmp.path(), "Quelle1"),
      {.fields = 40, .work = 120, .parts = 60, .leases = 3, .seed = 1, .firstBetrNr = 1});
  writeSyntheticYear(
      pathIn(tmp.path(), "Quelle2"),
      {.fields = 30, .work = 90, .parts = 45, .leases = 2, .seed = 2, .firstBetrNr = 15});
  createFolders(pathIn(tmp.path(), "Ziel"));
  open();
  EXPECT_EQ(selectedItem(item(W::ListBox1)), "2009");
  click(W::Button4);
  // The message after << is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(ui.boxes.empty()) << ui.texts().front();
  for (const char* f : {"SCHL2009.DAT", "ARB2009.DAT", "FLUR2009.DAT", "Verpaech.dat"})
    EXPECT_EQ(readBytes(pathIn(pathIn(tmp.path(), "Ziel"), f)),
              readBytes(std::string(GOLDEN_DIR) + "/" + f))
        << f;
  EXPECT_FALSE(IsWindowEnabled(item(W::Button4)));
  EXPECT_EQ(window->protocolLines().at(1), "Schläge zusammenführen vom Erntejahr 2009");
  EXPECT_GT(window->protocolLines().size(), 70u);
}

// Opens the window with the target field already on a folder that holds "a" and "b", so Button3
// starts its dialog there. The checks in the inherited TearDown apply here too.
class Win32FolderDialogTest : public Win32WindowTest {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b"}) createFolders(pathIn(start, name));
    open();
    SetWindowTextW(item(W::Edit3), wideText(start).c_str());
  }
  // Read from the disk, so it shows what was really created or removed, whatever the dialog lists.
  std::vector<std::string> startEntries() const { return listFolder(start); }
  std::string start = pathIn(tmp.path(), "start");
};

TEST_F(Win32FolderDialogTest, OkAndEnterTakeTheHighlightedFolder) {
  // 0 stands for a click on the OK button. The first round leaves "b" in the field, so the start
  // folder is put back in each round.
  for (const WPARAM how : {WPARAM(0), WPARAM(VK_RETURN)}) {
    SetWindowTextW(item(W::Edit3), wideText(start).c_str());
    modalActions().push_back([how](HWND dialog) {
      EXPECT_EQ(utf8Text(windowText(dialog)), "Verzeichnis");
      SetFocus(GetDlgItem(dialog, D::DirectoryListBox1));
      highlightFolder(dialog, "b");
      if (how == VK_RETURN)
        pressKey(dialog, VK_RETURN);
      else
        PostMessageW(GetDlgItem(dialog, D::Btn_ok), BM_CLICK, 0, 0);
    });
    click(W::Button3);
    EXPECT_EQ(text(W::Edit3), pathIn(start, "b"));
  }
}

TEST_F(Win32FolderDialogTest, AbbruchAndEscapeLeaveTheFieldAndTakeBackANewFolder) {
  for (const bool escape : {false, true}) {
    modalActions().push_back([escape](HWND dialog) {
      // The click is only posted, so the action for the name box is queued before that box opens.
      PostMessageW(GetDlgItem(dialog, D::Btn_neu), BM_CLICK, 0, 0);
      modalActions().push_back([dialog, escape](HWND nameBox) {
        EXPECT_EQ(utf8Text(windowText(nameBox)), "Neuer Ordner");
        // Whatever has the focus receives the text, so the name box must open with the focus in
        // its input field.
        SetWindowTextW(GetFocus(), L"Neu 1");
        // Posted messages are handled in order: the name box takes its OK first, and only then
        // does the folder dialog get Escape or Abbruch, when the new folder already exists.
        PostMessageW(GetDlgItem(nameBox, IDOK), BM_CLICK, 0, 0);
        if (escape) {
          PostMessageW(GetDlgItem(dialog, D::DirectoryListBox1), WM_KEYDOWN, VK_ESCAPE, 0);
        } else {
          PostMessageW(GetDlgItem(dialog, D::Btn_cancel), BM_CLICK, 0, 0);
        }
      });
    });
    click(W::Button3);
    EXPECT_EQ(text(W::Edit3), start);
    // "Neu 1" was created in between and must be gone from the disk again, while "a" and "b" stay.
    EXPECT_EQ(startEntries(), (std::vector<std::string>{"a", "b"})) << escape;
  }
}

TEST_F(Win32FolderDialogTest, NeuMakesTheNamedFolderWhichOkThenTakes) {
  modalActions().push_back([](HWND dialog) {
    PostMessageW(GetDlgItem(dialog, D::Btn_neu), BM_CLICK, 0, 0);
    modalActions().push_back([dialog](HWND nameBox) {
      // Plain letters: Wine writes names into the Linux file system in the tests' C locale.
      SetWindowTextW(GetFocus(), L"Neu 2");
      pressKey(nameBox, VK_RETURN);
      PostMessageW(GetDlgItem(dialog, D::Btn_ok), BM_CLICK, 0, 0);
    });
  });
  click(W::Button3);
  // No row was highlighted by the test, so the dialog itself must have moved to the new folder.
  EXPECT_EQ(text(W::Edit3), pathIn(start, "Neu 2"));
  EXPECT_TRUE(folderExists(pathIn(start, "Neu 2")));
}

TEST_F(Win32FolderDialogTest, NeuTellsAFolderItCouldNotMake) {
  // Queued for the error box, which appears while the folder dialog is still open.
  ui.answerOk();
  modalActions().push_back([](HWND dialog) {
    PostMessageW(GetDlgItem(dialog, D::Btn_neu), BM_CLICK, 0, 0);
    modalActions().push_back([dialog](HWND nameBox) {
      // This name is already taken in the start folder, so creating it fails.
      SetWindowTextW(GetFocus(), L"a");
      PostMessageW(GetDlgItem(nameBox, IDOK), BM_CLICK, 0, 0);
      PostMessageW(GetDlgItem(dialog, D::Btn_cancel), BM_CLICK, 0, 0);
    });
  });
  click(W::Button3);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
  // rfind with position 0 tests only the beginning, so a reason added after the sentence does not
  // matter.
  EXPECT_EQ(
      ui.texts()[0].rfind("Der Ordner " + pathIn(start, "a") + " konnte nicht angelegt werden.", 0),
      0u);
  // Cancelling must take back only what the dialog created; "a" was there before and has to
  // survive.
  EXPECT_EQ(startEntries(), (std::vector<std::string>{"a", "b"}));
}

// The row travels in wParam and the column in iSubItem. Text beyond 63 characters is cut off, as
// the buffer also holds the null.
std::string cellOf(HWND list, int row, int column) {
  wchar_t text[64] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 64;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return utf8Text(text);
}

std::string headerOf(HWND list, int column) {
  wchar_t text[64] = {};
  LVCOLUMNW c{};
  // The control fills in only the fields named in the mask; without LVCF_TEXT the text would stay
  // empty.
  c.mask = LVCF_TEXT;
  c.pszText = text;
  c.cchTextMax = 64;
  SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&c));
  return utf8Text(text);
}

// "Verlauf…" on a target merged into twice: both states listed, newest first; Enter on the older
// one asks and brings back the empty folder.
TEST_F(Win32WindowTest, HistoryDialogRestoresTheHighlightedStateAfterTheQuestion) {
  writeSyntheticYear(
      pathIn(tmp.path(), "Quelle1"),
      {.fields = 4, .work = 8, .parts = 4, .leases = 1, .seed = 1, .firstBetrNr = 1});
  writeSyntheticYear(
      pathIn(tmp.path(), "Quelle2"),
      {.fields = 2, .work = 4, .parts = 2, .leases = 1, .seed = 2, .firstBetrNr = 15});
  const std::string ziel = pathIn(tmp.path(), "Ziel");
  // The target is empty before the first merge, and that is the older state brought back at the
  // end.
  createFolders(ziel);
  open();
  window->logic().Button4Click();
  ui.answer(BoxResult::Yes);  // Überschreiben?
  // A merge leaves Button4 disabled, so the second one calls the logic directly instead of
  // clicking. It finds the first result in the target and uses up the answer queued above.
  window->logic().Button4Click();
  ui.answer(BoxResult::Yes);  // wiederherstellen?
  std::vector<std::string> header, firstRow;
  int rows = 0;
  // Capturing by reference works because click() returns only after the dialog has closed, while
  // these locals still exist.
  modalActions().push_back([&](HWND dialog) {
    EXPECT_EQ(utf8Text(windowText(dialog)), "Verlauf");
    HWND list = GetDlgItem(dialog, H::List);
    rows = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int c = 0; c < 6; ++c) {
      header.push_back(headerOf(list, c));
      firstRow.push_back(cellOf(list, 0, c));
    }
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, H::Btn_zurueckholen)));
    LVITEMW state{};
    // stateMask names the bits to change and state gives their values; setting both moves the
    // selection and the focus to row 1, the older state.
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    SetFocus(list);
    pressKey(dialog, VK_RETURN);
  });
  click(W::Button7);

  EXPECT_EQ(rows, 2);
  EXPECT_EQ(header, (std::vector<std::string>{"Nr.", "Datum", "Uhrzeit", "Jahr", "Ersetzt durch",
                                              "Größe"}));
  ASSERT_EQ(firstRow.size(), 6u);
  // Row 0 is the newest state and has number 1. Date, time and size are left out of the
  // comparison, as they are not fixed by the test.
  EXPECT_EQ(firstRow[0], "1");
  EXPECT_EQ(firstRow[3], "2009");
  EXPECT_EQ(firstRow[4], "Zusammenführung");
  // One question from the second merge and one from the restore; the first merge into the empty
  // folder asked nothing.
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[1].kind, BoxKind::Confirmation);
  EXPECT_TRUE(listDataFolder(ziel).empty());
  EXPECT_EQ(window->protocolLines().back().rfind("Wiederhergestellt: ", 0), 0u)
      << window->protocolLines().back();
}

TEST_F(Win32WindowTest, HistoryDialogTellsAFolderWithoutHistoryAndEscapeClosesIt) {
  createFolders(pathIn(tmp.path(), "Ziel"));
  open();
  std::string note;
  // Starts as true, so the check below fails if the action never runs.
  bool restorable = true;
  modalActions().push_back([&](HWND dialog) {
    note = utf8Text(windowText(GetDlgItem(dialog, H::Note)));
    restorable = IsWindowEnabled(GetDlgItem(dialog, H::Btn_zurueckholen));
    SetFocus(GetDlgItem(dialog, H::List));
    pressKey(dialog, VK_ESCAPE);
  });
  click(W::Button7);
  EXPECT_EQ(note,
            "Im Ordner " + pathIn(tmp.path(), "Ziel") + " ist kein früherer Stand aufbewahrt.");
  EXPECT_FALSE(restorable);
  EXPECT_TRUE(ui.boxes.empty());
  // Looking at an empty history must not write to the protocol.
  EXPECT_EQ(window->protocolLines(), std::vector<std::string>{""});
}

TEST_F(Win32WindowTest, BeendenClosesTheWindow) {
  open();
  click(W::Button6);
  // The Win32MainWindow object is still alive here; only its window has been destroyed. TearDown
  // must therefore cope with a window that is already closed.
  EXPECT_FALSE(IsWindow(window->hwnd()));
}

}  // namespace
