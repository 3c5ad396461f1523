// The main window's command "報表 F10" opens the report centre, which
// produces a report there and closes on Esc, leaving the store as it was.
#include "ReportTestSupport.h"

#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"
#include "commonDialogs.h"

#include "MainCommands.h"
#include "OwnerCompany.h"
#include "TReportForm.h"
#include "TStringGrid.h"
#include "installedWindows.h"

namespace {

class ReportCommand : public ReportDatabase {
protected:
    const char* fileName() const override { return "report-command.mem"; }
    void SetUp() override
    {
        frameTables();  // the main window's tables besides the payroll's
        ReportDatabase::SetUp();
    }
};

TEST_F(ReportCommand, F10OpensTheReportCentre)
{
    DialogSeam seam;
    installCommandWindows();
    CommandWindow* command = findCommandWindow("reportAction");
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(bool(command->open));
    EXPECT_EQ(command->rule, TransactionRule::windowEndsIt);
    int rows = 0;
    QString title;
    whenModal([&](QDialog* d) {
        auto* form = qobject_cast<TReportForm*>(d);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("報表"));
        EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
        pressKey(form, Qt::Key_F3);
        rows = form->grid->rowCount();
        title = form->grid->cell(1, 0);
        pressKey(form, Qt::Key_Escape);
    });
    EXPECT_EQ(command->open(nullptr, db), int(mrCancel));
    EXPECT_EQ(rows, 5);  // titles, three workers, totals
    EXPECT_EQ(title, QStringLiteral("身份證"));
    EXPECT_EQ(seam.messages(), QStringList{});
}

}  // namespace
