#include "folder_list_box.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

#include "list_rows.h"
#include "volumes.h"

namespace {
constexpr int kItemHeight = 16;
constexpr int PathRole = Qt::UserRole;
}  // namespace

FolderListBox::FolderListBox(QStringList volumeRoots, QWidget* parent)
    : QListWidget(parent), roots_(std::move(volumeRoots)) {
  setItemDelegate(new ListRows(kItemHeight, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    const QString path = item->data(PathRole).toString();
    setDirectory(path);
  });
  // Like the toolkit's list, a new list starts in the process's current folder.
  setDirectory(QDir::currentPath());
}

bool FolderListBox::setDirectory(const QString& path) {
  if (!path.startsWith(QLatin1Char('/')) || !QFileInfo(path).isDir()) return false;
  directory_ = QDir::cleanPath(path);
  lastFolderOfDrive_.insert(drive(), directory_);
  reread();
  return true;
}

QString FolderListBox::drive() const {
  return driveOf(directory_, roots_);
}

bool FolderListBox::setDrive(const QString& root) {
  if (!roots_.contains(root)) return false;
  if (root == drive()) return true;
  return setDirectory(driveFolder(root)) || setDirectory(root);
}

QString FolderListBox::driveFolder(const QString& root) const {
  const QString last = lastFolderOfDrive_.value(root);
  if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
  const QString cwd = QDir::currentPath();
  return driveOf(cwd, roots_) == root ? cwd : root;
}

void FolderListBox::reread() {
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  const auto add = [this](const QIcon& icon, const QString& name, const QString& path, int level) {
    auto* item = new QListWidgetItem(icon, name, this);
    item->setData(PathRole, path);
    item->setData(ListRows::LevelRole, level);
    return item;
  };

  // The root, then each folder down to the current one.
  QStringList parts = directory_.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString path = QStringLiteral("/");
  QListWidgetItem* current = add(open, path, path, 0);
  for (int level = 0; level < parts.size(); ++level) {
    path = (level == 0 ? QString() : path) + QLatin1Char('/') + parts[level];
    current = add(open, parts[level], path, level + 1);
  }
  const QDir dir(directory_);
  const QString prefix = directory_ == QLatin1String("/") ? directory_ : directory_ + '/';
  for (const QString& name :
       dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
    add(closed, name, prefix + name, static_cast<int>(parts.size()) + 1);
  setCurrentItem(current);
}
