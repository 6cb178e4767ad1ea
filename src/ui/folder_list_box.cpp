/*
 * Shows a FolderBrowser as a list. Changes go to the browser first, and the rows are rebuilt from
 * it only when it accepts them. List row n stands for browser_.rows()[n], so code that changes the
 * browser directly must call showRows() before it uses row numbers again.
 */
#include "folder_list_box.h"

#include <QDir>
#include <QStyle>

#include "list_rows.h"

namespace {
constexpr int kItemHeight = 16;

std::vector<std::string> stdStrings(const QStringList& list) {
  std::vector<std::string> out;
  for (const QString& s : list) out.push_back(s.toStdString());
  return out;
}
}  // namespace

// Like the toolkit's list, a new list starts in the process's current folder.
FolderListBox::FolderListBox(QStringList volumeRoots, QWidget* parent)
    : QListWidget(parent), browser_(stdStrings(volumeRoots), QDir::currentPath().toStdString()) {
  setItemDelegate(new ListRows(kItemHeight, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Enter belongs to the dialog (Ok); a double click opens.
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // An item not in the list gives -1, which turns into a huge number and fails the check below.
    // The path is copied into a QString before setDirectory, whose rebuild deletes item.
    const std::size_t row = static_cast<std::size_t>(this->row(item));
    if (row < browser_.rows().size())
      setDirectory(QString::fromStdString(browser_.rows()[row].path));
  });
  showRows();
}

bool FolderListBox::setDirectory(const QString& path) {
  if (!browser_.openFolder(path.toStdString())) return false;
  showRows();
  return true;
}

bool FolderListBox::setDrive(const QString& root) {
  if (!browser_.setDrive(root.toStdString())) return false;
  showRows();
  return true;
}

void FolderListBox::reread() {
  browser_.reread();
  showRows();
}

void FolderListBox::showRows() {
  // Deletes all items, so pointers to them and the user's highlight end here; the last step
  // highlights the browser's current row instead.
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  for (const FolderRow& row : browser_.rows()) {
    auto* item =
        new QListWidgetItem(row.open ? open : closed, QString::fromStdString(row.name), this);
    item->setData(ListRows::LevelRole, row.level);
  }
  if (!browser_.rows().empty()) setCurrentRow(static_cast<int>(browser_.currentRow()));
}

// The highlight may differ from the open folder: a single click moves it, a double click opens.
std::optional<std::size_t> FolderListBox::highlightedRow() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  return static_cast<std::size_t>(row(selected.front()));
}

QStringList FolderListBox::volumeRoots() const {
  QStringList roots;
  for (const std::string& root : browser_.drives()) roots << QString::fromStdString(root);
  return roots;
}
