/*
 * Builds a folder picker. A QFileSystemModel limited to folders feeds the tree, and a list of the
 * root and each ready mounted volume sets the tree's root. Changing the list re-roots the tree at
 * that entry, and moving in the tree writes the folder's full path to `folder`. chooseFolder does
 * both at once for a given path. The constructor ends by calling it with the working directory, so
 * the window opens with a folder already shown.
 */
#include "TFolderSelectForm.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QStorageInfo>
#include <QTreeView>

namespace {

constexpr int formWidth = 800;
constexpr int formHeight = 600;

}  // namespace

TFolderSelectForm::TFolderSelectForm(QWidget* owner)
    : FormBase(owner, QStringLiteral("資料"), formWidth, formHeight)
{
    label("Label1", QStringLiteral("磁碟:"), {20, 16, 80, 26});
    DriveComboBox1 = control<QComboBox>("DriveComboBox1", {100, 16, 680, 26});
    label("Label2", QStringLiteral("資料夾:"), {20, 56, 80, 26});
    DirectoryListBox1 = control<QTreeView>("DirectoryListBox1", {100, 56, 680, 420});
    label("Label3", QStringLiteral("選擇:"), {20, 490, 80, 26});
    folder = label("folder", QString(), {100, 490, 680, 26});

    folders = new QFileSystemModel(this);
    // Only folders and drives are listed; "." and ".." are left out, so the tree shows no self or
    // parent entries.
    folders->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders->setRootPath(QDir::rootPath());
    DirectoryListBox1->setModel(folders);
    // Column 0 is the name; the model's other columns (size, type, date) are hidden.
    for (int c = 1; c < folders->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->header()->hide();

    // The "drives" of this system: the root and every mounted file system.
    QStringList roots{QDir::rootPath()};
    // Volumes that are not valid or not ready are skipped, and a root already listed is not added
    // twice.
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady() && !roots.contains(v.rootPath()))
            roots << v.rootPath();
    DriveComboBox1->addItems(roots);

    saveAction = action("saveAction", QStringLiteral("確定 F4"), Qt::Key_F4, [this] { closeWith(mrOK); });
    exitAction = cancelAction("exitAction", QStringLiteral("取消 Esc"));
    saveButton = button("saveButton", saveAction, {480, 540, 140, 40});
    exitButton = button("exitButton", exitAction, {640, 540, 140, 40});

    connect(DriveComboBox1, &QComboBox::currentIndexChanged, this, [this] { DriveComboBox1Change(); });
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { DirectoryListBox1Change(); });
    chooseFolder(QDir::currentPath());
}

void TFolderSelectForm::chooseFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // The deepest mount point above the folder is its "drive".
    int best = 0;
    // Picks the longest listed root that is the path itself or a folder prefix of it. With roots
    // "/" and "/data", "/data/x" gives "/data", while "/database" gives "/" because the prefix
    // tested is "/data/".
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemText(i);
        if ((clean == root || clean.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'))) &&
            root.size() > DriveComboBox1->itemText(best).size())
            best = i;
    }
    {
        // Blocked so that DriveComboBox1Change does not run and move the current folder back to
        // the drive's root.
        const QSignalBlocker quiet(DriveComboBox1);
        DriveComboBox1->setCurrentIndex(best);
    }
    DirectoryListBox1->setRootIndex(folders->index(DriveComboBox1->itemText(best)));
    const QModelIndex at = folders->index(clean);
    DirectoryListBox1->setCurrentIndex(at);
    DirectoryListBox1->scrollTo(at);
    // Set here too, so the label shows the cleaned path itself, whatever the tree's current-change
    // handler wrote.
    folder->setText(clean);
}

void TFolderSelectForm::DriveComboBox1Change()
{
    const QString root = DriveComboBox1->currentText();
    DirectoryListBox1->setRootIndex(folders->index(root));
    // Choosing a drive makes its root the current folder, so the label and the tree agree.
    DirectoryListBox1->setCurrentIndex(folders->index(root));
    folder->setText(root);
}

void TFolderSelectForm::DirectoryListBox1Change()
{
    const QModelIndex at = DirectoryListBox1->currentIndex();
    if (at.isValid())
        folder->setText(folders->filePath(at));
}
