// TFolderSelectForm ("資料"): picks a backup folder. A list of the mounted
// file systems ("磁碟:") sets the root of the folder tree ("資料夾:"); the
// folder chosen in the tree shows in `folder` ("選擇:"). "確定 F4" closes
// with mrOK, "取消 Esc" with mrCancel; the opener reads `folder`.
// GUI thread only.
#pragma once

#include "FormBase.h"

class QAction;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

class TFolderSelectForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TFolderSelectForm)

public:
    explicit TFolderSelectForm(QWidget* owner);

    QComboBox* DriveComboBox1;
    QTreeView* DirectoryListBox1;
    QLabel* folder;
    QAction* saveAction;
    QAction* exitAction;
    QPushButton* saveButton;
    QPushButton* exitButton;

    // Shows `path` chosen in the tree (its file system's root above it).
    void chooseFolder(const QString& path);

private:
    void DriveComboBox1Change();
    void DirectoryListBox1Change();

    QFileSystemModel* folders;
};
