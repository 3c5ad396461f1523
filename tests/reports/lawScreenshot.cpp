// law-screenshot: renders the employment-rule window (the continuous
// contract list, a long service worksheet, the working hours dialog) and
// the MPF dialogs beside it (強積金計劃 settings, a worker's 計劃設定) to PNG
// files for a person to look at. Usage: law_screenshot (run by
// scripts/screenshot-law.sh, which sets BRAKMOOR_SCREENSHOT_DIR). Not a
// test: not registered with CTest.
#include "staffTestSupport.h"

#include "OwnerCompany.h"

#include "../ui/QtTestApp.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "TDatePicker.h"
#include "TLawReportForm.h"
#include "TMpfSchemeForm.h"
#include "TMpfSettingsForm.h"
#include "TStringGrid.h"
#include "settingsRules.h"
#include "../ui/Screenshot.h"

namespace {

class LawScreenshot : public StaffDatabase {
protected:
    const char* fileName() const override { return "law-screenshot.mem"; }
    void SetUp() override
    {
        frameTables();
        StaffDatabase::SetUp();
    }
};

TEST_F(LawScreenshot, Render)
{
    const QByteArray dir = qgetenv("BRAKMOOR_SCREENSHOT_DIR");
    const QString out = dir.isEmpty() ? QStringLiteral("/tmp/brakmoor-law") : QString::fromLocal8Bit(dir);
    QDir().mkpath(out);
    const auto old = worker("A123456(7)", "陳大文", at(2015, 3, 1));
    const auto fresh = worker("B123456(7)", "李小明", at(2026, 2, 1));
    for (int k = 0; k < 60; ++k)
        for (int d = 0; d < 3; ++d) {
            const QDate day = QDate(2025, 2, 3).addDays(7 * k + d);
            work(old, at(day.year(), day.month(), day.day()), 1, 1000);
            if (k >= 52 && k < 53)
                work(fresh, at(day.year(), day.month(), day.day()), 1, 1000);
        }
    writeCurrentMpfFigures(db);
    db.commit();

    TLawReportForm form(nullptr, db);
    form.onDate->setDate(QDate(2026, 2, 28));
    form.contractButton->click();
    EXPECT_TRUE(saveScreenshot(form, out + QStringLiteral("/law-contract.png")));
    form.grid->setCurrentRow(1);
    form.mpfEdit->setText(QStringLiteral("50,000"));
    form.longServiceButton->click();
    EXPECT_TRUE(saveScreenshot(form, out + QStringLiteral("/law-worksheet.png")));
    form.hide();

    TLawHoursForm hours(nullptr, db);
    EXPECT_TRUE(saveScreenshot(hours, out + QStringLiteral("/law-hours.png")));
    hours.hide();

    TMpfSettingsForm settings(nullptr, db);
    EXPECT_TRUE(saveScreenshot(settings, out + QStringLiteral("/mpf-settings.png")));
    settings.hide();
    TMpfSchemeForm scheme(nullptr, db, old, QStringLiteral("陳大文"));
    EXPECT_TRUE(saveScreenshot(scheme, out + QStringLiteral("/mpf-scheme.png")));
}

}  // namespace
