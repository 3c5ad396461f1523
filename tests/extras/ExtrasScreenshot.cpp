// extras-screenshot: renders the office extras over a database with
// real-looking data to PNG files for a person to look at:
//   card-alert.png     the start-up card warning
//   mpf-statement.png  the MPF remittance statement of March 2024
//   payslips.png       a page of two payslips
//   settings.png       the settings window with its figures button and days
//   salary.png         the salary window with its payslip button
//   salary-minimum-wage.png  a calculated half with a row under the minimum
//                      wage, in red, and the line under the grid
// Usage: extras_screenshot OUTPUT_FOLDER   (run by scripts/screenshot-extras.sh).
// Not a test: it checks nothing and is not registered with CTest.
#include "Big5Text.h"
#include "Housekeeping.h"
#include "OwnerCompany.h"
#include "cardAlert.h"
#include "payslip.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "salaryStore.h"
#include "settingsRules.h"

#include <cstdio>
#include <deque>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include "PrintDocument.h"
#include "TCardAlertForm.h"
#include "TMpfStatementForm.h"
#include "TSettingForm.h"
#include "TWorkerSalaryForm.h"
#include "../ui/Screenshot.h"

namespace {

std::deque<std::string> texts;
const char* big5(const char* utf8)
{
    texts.push_back(*toBig5(utf8));
    return texts.back().c_str();
}

dbDateTime day(const QDate& d) { return dbDateTime(d.year(), d.month(), d.day()); }

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/brakmoor-extras");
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
    setOwnerCompanyName(db, QStringLiteral("東方建築工程有限公司"));
    writeCurrentMpfFigures(db);
    Company c;
    c.name = big5("大明工程有限公司");
    queltCursor<Company>(&db, dbCursorForUpdate).insert(c);
    Place p;
    p.name = big5("荃灣廣場");
    p.builder = p.worker = p.manager = big5("");
    const dbReference<Place> site = queltCursor<Place>(&db, dbCursorForUpdate).insert(p);

    const QDate today = QDate::currentDate();
    struct Person {
        const char *hkid, *name, *green, *silver;
        bool ship;
        int greenIn, silverIn, shipIn;
        float salary;
    };
    const Person people[] = {
        {"A123456(7)", "陳大文", "G2019-118", "", false, -3, 0, 0, 850},
        {"B765432(1)", "李小明", "G2020-007", "S88", true, 400, 12, 25, 920},
        {"C246810(2)", "王志強", "G2021-300", "", false, 29, 0, 0, 780},
        {"D135791(3)", "張家輝", "G2022-451", "", false, 200, 0, 0, 990},
    };
    std::vector<dbReference<Worker>> workers;
    for (const Person& x : people) {
        Worker w;
        w.hkid = big5(x.hkid);
        w.name = big5(x.name);
        w.green = big5(x.green);
        w.silver = big5(x.silver);
        w.address = w.tel = w.mobile = w.bank = w.otherCert = w.remark = w.empNo = w.studentNo = big5("");
        w.shipCert = x.ship;
        w.category = 1;
        w.salary = x.salary;
        w.greenDate = day(today.addDays(x.greenIn));
        w.silverDate = day(today.addDays(x.silverIn));
        w.shipDate = day(today.addDays(x.shipIn));
        w.leaveDate = w.salaryDate = dbDateTime(0);
        workers.push_back(queltCursor<Worker>(&db, dbCursorForUpdate).insert(w));
    }
    for (const auto& w : workers) {
        for (int d = 1; d <= 12; ++d) {
            Work r;
            r.transDate = dbDateTime(2024, 3, d);
            r.period = d == 6 ? 0.5f : d == 9 ? -0.8f : 1;
            r.place = site;
            r.worker = w;
            queltCursor<Work>(&db, dbCursorForUpdate).insert(r);
        }
    }
    PrePayment a;
    a.transDate = dbDateTime(2024, 3, 8, 10, 0, 0);
    a.description = big5("借糧");
    a.amount = 500;
    a.worker = workers[0];
    a.place = site;
    queltCursor<PrePayment>(&db, dbCursorForUpdate).insert(a);
    Punish fine;
    fine.transDate = dbDateTime(2024, 3, 9, 10, 0, 0);
    fine.worker = workers[0];
    queltCursor<Punishment> types(&db);
    types.select();
    fine.punishment = types.currentId();
    queltCursor<Punish>(&db, dbCursorForUpdate).insert(fine);
    db.commit();
    const SalaryRequest request{2024, 3, PayPart::firstHalf, 26, {}};
    const SalaryResult result = calculateSalary(db, request);
    // Each payment commits, which resets the cursors: the company is kept
    // as a reference.
    const dbReference<Company> company = companyChoices(db).front().ref;
    for (size_t i = 0; i + 1 < result.rows.size(); ++i)
        payWorker(db, request, result.rows[i],
                  {company, QDateTime(QDate(2024, 3, 16), QTime(10, 0)), QStringLiteral("三月上期"),
                   QStringLiteral("CHQ%1").arg(1001 + i)});
    db.commit();

    bool ok = true;
    {
        TCardAlertForm form(nullptr, db, ownerCompanyName(db), 30, cardAlerts(db, today, 30));
        ok &= saveScreenshot(form, out + QStringLiteral("/card-alert.png"));
    }
    {
        TMpfStatementForm form(nullptr, db, ownerCompanyName(db));
        form.year->setText(QStringLiteral("2024"));
        form.month->setCurrentIndex(2);
        form.calculateButtonClick();
        ok &= saveScreenshot(form, out + QStringLiteral("/mpf-statement.png"));
    }
    {
        PrintDocument doc;
        layPayslips(doc, payslipsOf(db, 2024, 3, PayPart::firstHalf));
        ok &= doc.writePng(out + QStringLiteral("/payslips.png"), 0).ok;
        std::printf("%s\n", qPrintable(out + QStringLiteral("/payslips.png")));
    }
    {
        TSettingForm form(nullptr, db);
        ok &= saveScreenshot(form, out + QStringLiteral("/settings.png"));
    }
    {
        TWorkerSalaryForm form(nullptr, db, ownerCompanyName(db));
        form.year->setText(QStringLiteral("2024"));
        form.month->setCurrentIndex(2);
        // Every record of the month is paid: the window as it opens, with
        // its payslip button (a calculation would only say "沒有資料.").
        ok &= saveScreenshot(form, out + QStringLiteral("/salary.png"));
    }
    {
        // April's first half, unpaid, with one worker whose daily wage
        // (300 ÷ 8 hours = 37.50) is under the hourly minimum wage of 40.00.
        Worker w;
        w.hkid = big5("E975310(4)");
        w.name = big5("黃少強");
        w.green = big5("G2023-512");
        w.silver = big5("");
        w.address = w.tel = w.mobile = w.bank = w.otherCert = w.remark = w.empNo = w.studentNo = big5("");
        w.shipCert = false;
        w.category = 1;
        w.salary = 300;
        w.greenDate = day(today.addDays(400));
        w.silverDate = w.shipDate = day(today);
        w.leaveDate = w.salaryDate = dbDateTime(0);
        workers.push_back(queltCursor<Worker>(&db, dbCursorForUpdate).insert(w));
        for (const auto& worker : workers)
            for (int d : {2, 3, 5, 6, 8, 9, 10, 11, 12}) {
                Work r;
                r.transDate = dbDateTime(2024, 4, d);
                r.period = 1;
                r.place = site;
                r.worker = worker;
                queltCursor<Work>(&db, dbCursorForUpdate).insert(r);
            }
        db.commit();
        TWorkerSalaryForm form(nullptr, db, ownerCompanyName(db));
        form.year->setText(QStringLiteral("2024"));
        form.month->setCurrentIndex(3);
        form.firstPart->setChecked(true);
        form.calculateSalary();
        ok &= saveScreenshot(form, out + QStringLiteral("/salary-minimum-wage.png"));
    }
    db.commit();
    return ok ? 0 : 1;
}
