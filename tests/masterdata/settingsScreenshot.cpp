// settings-screenshot: renders the settings window over a database with
// real-looking data to PNG files for a person to look at:
//   settings-pay.png       tab "出糧"
//   settings-charges.png   tab "雜項費用"
//   settings-dialog.png    the charge type dialog, filled in
// Usage: settings_screenshot OUTPUT_FOLDER   (run by scripts/screenshot-settings.sh).
// Not a test: it checks nothing and is not registered with CTest.
#include "settingsRules.h"

#include "Housekeeping.h"
#include "OwnerCompany.h"
#include "queltDatabase.h"

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include "TSettingForm.h"
#include "TSettingPunishmentForm.h"
#include "TStringGrid.h"
#include "../ui/Screenshot.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/brakmoor-settings");
    QDir().mkpath(out);
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;

    frameTables();
    queltDatabase db;
    const std::string file = (scratch.path() + QStringLiteral("/Brakmoor.mem")).toStdString();
    if (!db.open("Brakmoor", file.c_str()))
        return 1;
    createFirstRecords(db, dbDateTime::now());
    Setting s = *readSetting(db);
    const int8_t leave[10] = {7, 7, 8, 9, 10, 11, 12, 13, 14, 14};
    for (int i = 0; i < 10; ++i)
        s.*settingFields()[settingFieldIndex("year1") + i].days = leave[i];
    s.belowAmount = 7100;
    s.betweenAmount = 30000;
    s.moreAmount = 30000;
    s.moreValue = 1500;
    writeSetting(db, s);
    setOwnerCompanyName(db, QStringLiteral("東方建築工程有限公司"));
    ChargeTypeInput late;
    checkChargeType(QStringLiteral("遲到早退(每次)"), QStringLiteral("50"), late);
    addChargeType(db, late);
    db.commit();

    bool ok = true;
    {
        TSettingForm form(nullptr, db);
        ok &= saveScreenshot(form, out + QStringLiteral("/settings-pay.png"));
        form.PageControl1->setCurrentWidget(form.TabSheet2);
        form.priceGrid->setCurrentRow(3);
        ok &= saveScreenshot(form, out + QStringLiteral("/settings-charges.png"));
    }
    {
        TPunishmentForm dialog(nullptr);
        dialog.description->setText(QStringLiteral("代填各項表格及各式信件(如申請公屋表格，推薦信除外)"));
        dialog.amount->setText(QStringLiteral("150"));
        ok &= saveScreenshot(dialog, out + QStringLiteral("/settings-dialog.png"));
    }
    db.rollback();
    db.close();
    return ok ? 0 : 1;
}
