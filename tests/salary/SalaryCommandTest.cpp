// The main window's salary command opens the worker salary window, which
// calculates there and closes on Esc.
#include "SalaryTestSupport.h"

#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"
#include "commonDialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "MainCommands.h"
#include "OwnerCompany.h"
#include "TStringGrid.h"
#include "TWorkerSalaryForm.h"
#include "installedWindows.h"

namespace {

class SalaryCommand : public SalaryDatabase {
protected:
    const char* fileName() const override { return "salary-command.mem"; }
    void SetUp() override
    {
        frameTables();  // the opener reads the owner company name
        SalaryDatabase::SetUp();
    }
};

TEST_F(SalaryCommand, F4OpensTheWorkerSalaryWindow)
{
    DialogSeam seam;
    const auto chan = texts.add({.hkid = "A123456(7)", .name = "陳大文", .category = 1, .salary = 50});
    work(chan, 2024, 3, 4, 1);
    db.commit();
    installCommandWindows();
    CommandWindow* command = findCommandWindow("workSalaryAction");
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(bool(command->open));
    EXPECT_EQ(command->rule, TransactionRule::windowEndsIt);
    int rows = 0;
    // Runs once the salary window is modal: it picks year 2024, month index 2 and the first half,
    // which holds the 4th of March worked above, then calculates.
    whenModal([&](QDialog* d) {
        auto* form = qobject_cast<TWorkerSalaryForm*>(d);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "工人出糧");
        form->year->setText("2024");
        form->month->setCurrentIndex(2);
        form->firstPart->setChecked(true);
        QTest::mouseClick(form->calculateButton, Qt::LeftButton);
        // Read before Esc closes the window, because once open returns the form can no longer be
        // inspected.
        rows = form->grid->rowCount();
        pressKey(form, Qt::Key_Escape);
    });
    // Esc ends the window with mrCancel, which open passes back as its result.
    EXPECT_EQ(command->open(nullptr, db), int(mrCancel));
    EXPECT_EQ(rows, 3);
    // The seam collects every message box shown during the run, so an empty list means the
    // calculation raised no warning or refusal.
    EXPECT_EQ(seam.messages(), QStringList{});
}

}  // namespace
