/*
 * Checks the program's help: topic numbers map to installed pages, pages in the database
 * directory's help folder win over installed ones, and showing a topic or page opens at most one
 * visible help window. Each test points the help at a fresh temporary directory in SetUp, then
 * deletes the help windows still visible and clears that directory in TearDown, so no window or
 * override carries into the next test. The tests find help windows by scanning every application
 * widget for a visible THelpForm.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"
#include "THelpForm.h"
#include "help.h"

namespace {

// Only visible forms count, so a hidden help form is not reported as shown.
QList<THelpForm*> helpWindows()
{
    QList<THelpForm*> found;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<THelpForm*>(w); f && f->isVisible())
            found << f;
    return found;
}

void closeHelpWindows()
{
    // Deleted at once rather than closed, so no form outlives the test that opened it.
    for (THelpForm* f : helpWindows())
        delete f;
}

void writeFile(const QString& path, const QByteArray& content)
{
    // The help subfolder does not exist in a fresh temporary directory, and QFile does not create
    // folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // An ASSERT here returns from writeFile only; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A database directory of its own for each test, forgotten afterwards.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray root = qgetenv("BRAKMOOR_TEST_TMP");
        // QTemporaryDir replaces the XXXXXX and removes the folder when dir_ is destroyed, which
        // is what makes each directory forgotten afterwards.
        dir_ = std::make_unique<QTemporaryDir>(root.isEmpty() ? QDir::tempPath() + "/help-XXXXXX"
                                                               : QString::fromLocal8Bit(root) + "/help-XXXXXX");
        ASSERT_TRUE(dir_->isValid());
        setHelpDirectory(dir_->path());
    }
    void TearDown() override
    {
        closeHelpWindows();
        // An empty directory turns the database-directory lookup off again for later tests.
        setHelpDirectory(QString());
    }
    QString databaseDir() const { return dir_->path(); }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

}  // namespace

TEST_F(HelpTest, TopicZeroIsInstalledAndExplainsEveryCommand)
{
    EXPECT_EQ(helpTopicPage(0), QStringLiteral("topic0.htm"));
    const QString path = helpPagePath(helpTopicPage(0));
    ASSERT_FALSE(path.isEmpty());
    QFile page(path);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // The captions of the twelve function-key commands, F1 to F12.
    for (const char* caption : {"說明 F1", "工人 F2", "上班 F3", "上班出糧 F4", "判工 F5", "外判 F6", "外判出糧 F7",
                                "地盤 F8", "設定 F9", "報表 F10", "資料庫備份 F11", "離開 F12"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(caption))) << caption;

    showHelpTopic(0);
    const QList<THelpForm*> shown = helpWindows();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(QFileInfo(shown[0]->pagePath()).fileName(), QStringLiteral("topic0.htm"));
    EXPECT_TRUE(shown[0]->browser->toPlainText().contains(QStringLiteral("關閉系統?")));
}

// The windows' F1 topics: each listed, installed and shown by number.
TEST_F(HelpTest, WindowTopicsAreInstalledAndOpen)
{
    const struct {
        int topic;
        const char* page;
        const char* text;  // a caption the page explains
    } topics[] = {
        {6, "topic6.htm", "工人列表"},
        {8, "topic8.htm", "少於 30 日的月份（二月）是 24"},
        {10, "topic10.htm", "判工總檢"},
        {11, "topic11.htm", "完成工作"},
        {12, "topic12.htm", "應付糧金"},
        {13, "topic13.htm", "雜項費用"},
    };
    for (const auto& t : topics) {
        SCOPED_TRACE(t.topic);
        EXPECT_EQ(helpTopicPage(t.topic), QString::fromLatin1(t.page));
        showHelpTopic(t.topic);
        const QList<THelpForm*> shown = helpWindows();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(QFileInfo(shown[0]->pagePath()).fileName(), QString::fromLatin1(t.page));
        EXPECT_TRUE(shown[0]->browser->toPlainText().contains(QString::fromUtf8(t.text)));
        closeHelpWindows();
    }
}

TEST_F(HelpTest, DatabaseDirectoryComesFirst)
{
    // The installation's own page and index win over the installed ones.
    writeFile(databaseDir() + "/help/topic0.htm", "<html><body>local</body></html>");
    writeFile(databaseDir() + "/help/topics.txt", "# local\n5 = place.htm\n");
    writeFile(databaseDir() + "/help/place.htm", "<html><body>sites</body></html>");
    EXPECT_EQ(helpPagePath(QStringLiteral("topic0.htm")), QDir::cleanPath(databaseDir() + "/help/topic0.htm"));
    EXPECT_EQ(helpTopicPage(5), QStringLiteral("place.htm"));
    // The local topics.txt lists only topic 5, so topic 0 still comes from the installed index.
    EXPECT_EQ(helpTopicPage(0), QStringLiteral("topic0.htm"));   // from the installed index

    showHelpTopic(5);
    ASSERT_EQ(helpWindows().size(), 1);
    EXPECT_EQ(helpWindows()[0]->browser->toPlainText().trimmed(), QStringLiteral("sites"));
}

TEST_F(HelpTest, MissingPagesAndTopicsShowNothing)
{
    openHelpPage(QStringLiteral("NotInstalled.htm"));
    showHelpTopic(99);
    // An empty page name opens nothing either.
    openHelpPage(QString());
    EXPECT_TRUE(helpWindows().isEmpty());

    // The same name opens once the file exists, so the earlier refusal came from the file's
    // absence.
    writeFile(databaseDir() + "/help/NotInstalled.htm", "<html><body>injury</body></html>");
    openHelpPage(QStringLiteral("NotInstalled.htm"));
    ASSERT_EQ(helpWindows().size(), 1);
    EXPECT_EQ(helpWindows()[0]->pagePath(), QDir::cleanPath(databaseDir() + "/help/NotInstalled.htm"));
}

// One help window: another topic replaces the page in it; asked from a
// modal window, the help window moves there so that it stays usable; the
// main window's closing closes it.
TEST_F(HelpTest, OneHelpWindowFollowsTheWindowInFront)
{
    showHelpTopic(0);
    showHelpTopic(6);
    ASSERT_EQ(helpWindows().size(), 1);
    // QPointer turns null if the window is deleted, so the later ASSERT_TRUE(help) shows the same
    // window survived the move to the modal dialog.
    QPointer<THelpForm> help = helpWindows()[0];
    EXPECT_EQ(QFileInfo(help->pagePath()).fileName(), QStringLiteral("topic6.htm"));

    QDialog modal;
    modal.setWindowTitle(QStringLiteral("測試視窗"));
    QWidget* ownerSeen = nullptr;
    // The callback runs while modal.exec() is running, so the parent is read before accept() ends
    // the dialog.
    whenModal([&](QDialog* d) {
        showHelpTopic(13);
        ownerSeen = help ? help->parentWidget() : nullptr;
        d->accept();
    });
    modal.exec();
    ASSERT_TRUE(help);
    EXPECT_EQ(ownerSeen, &modal);
    EXPECT_EQ(helpWindows().size(), 1);
    EXPECT_EQ(QFileInfo(help->pagePath()).fileName(), QStringLiteral("topic13.htm"));

    closeHelpWindow();
    EXPECT_TRUE(helpWindows().isEmpty());
}
