// Qt's own texts in Traditional Chinese: the context menu of an edit box and
// the file dialog, as the user meets them, once the program has loaded Qt's
// translation.
#include <memory>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "../ui/QtTestApp.h"
#include "qtChinese.h"

namespace {

bool hasChinese(const QString& text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

}  // namespace

TEST(QtChinese, EditMenuAndFileDialogSpeakChinese)
{
    ASSERT_TRUE(loadQtChinese(*qApp)) << "install qt6-translations-l10n (scripts/install-deps.sh)";
    EXPECT_TRUE(loadQtChinese(*qApp));   // a second call changes nothing

    QLineEdit edit(QStringLiteral("陳大文"));
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList entries;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            entries << a->text();
    ASSERT_FALSE(entries.isEmpty());
    for (const QString& e : entries)
        EXPECT_TRUE(hasChinese(e)) << e.toStdString();
    EXPECT_FALSE(entries.join(QLatin1Char('|')).contains(QStringLiteral("Select All")));

    QFileDialog dialog(nullptr);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* b : buttons->buttons())
        EXPECT_TRUE(hasChinese(b->text())) << b->text().toStdString();
    QStringList labels;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        if (!l->text().isEmpty())
            labels << l->text();
    ASSERT_FALSE(labels.isEmpty());
    for (const QString& l : labels)
        EXPECT_TRUE(hasChinese(l)) << l.toStdString();
}
