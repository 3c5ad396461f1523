// The upgrade to version 8 on a file the program of version 7 wrote: the
// same record layouts without the indexes version 8 declares. The store
// builds them as it opens the file; the upgrade then records the version,
// and every figure the windows read is what it was before.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"
#include "check.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "Housekeeping.h"
#include "OwnerCompany.h"
#include "reportRules.h"
#include "salaryStore.h"
#include "sheetStore.h"

namespace {

std::filesystem::path newDataFolder()
{
    // The folder is named by process id so test runs at the same time do not share a file, and
    // anything left in it from an earlier run with the same id is removed first, so the store
    // always starts from an empty folder.
    const char* base = std::getenv("BRAKMOOR_TEST_TMP");
    std::filesystem::path p = std::filesystem::path(base ? base : "/tmp") / ("upgrade8-" + std::to_string(getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

// While it lives, the payroll tables declare only the indexes of version 7
// (the identity numbers of workers and subcontract workers), as that
// program's tables did.
class VersionSevenTables {
public:
    // Clears the INDEXED bit on every indexed field of every frame table, except the hkid field of
    // Worker and SourceWorker, and saves each cleared field with its whole original indexType so
    // the destructor can put it back bit for bit.
    VersionSevenTables()
    {
        for (dbTableDescriptor* t : frameTables()) {
            const std::string name = t->name;
            for (dbFieldDescriptor* fd = t->firstField; fd; fd = fd->nextField) {
                const bool kept = (name == "Worker" || name == "SourceWorker") && fd->longName == "hkid";
                if (!kept && (fd->indexType & INDEXED)) {
                    saved_.emplace_back(fd, fd->indexType);
                    fd->indexType &= ~INDEXED;
                }
            }
        }
    }
    ~VersionSevenTables()
    {
        for (auto& [fd, bits] : saved_)
            fd->indexType = bits;
    }

private:
    // Each field whose index was cleared, paired with its indexType before clearing; only fields
    // that had INDEXED set are listed.
    std::vector<std::pair<dbFieldDescriptor*, int>> saved_;
};

// What the windows read from the records below, as texts.
std::vector<QStringList> figures(dbDatabase& db, dbReference<Worker> chan, dbReference<Worker> lee,
                                 dbReference<Place> site)
{
    // Holds rows in a fixed order (salary runs, worker detail, sheet months, quarter reports), so
    // before and after can be compared by position.
    std::vector<QStringList> out;
    auto add = [&](const std::vector<QStringList>& rows) { out.insert(out.end(), rows.begin(), rows.end()); };
    // Six salary runs for February: each pay part, first with an empty place reference and then
    // for the site; each run adds one row of its noData flag and joined refusals ahead of its own
    // rows.
    for (PayPart part : {PayPart::firstHalf, PayPart::secondHalf, PayPart::wholeMonth}) {
        for (dbReference<Place> at : {dbReference<Place>(), site}) {
            const SalaryResult r = calculateSalary(db, {2024, 2, part, 26, at});
            out.push_back({QString::number(r.noData), r.refusals.join(QLatin1Char('|'))});
            add(r.rows);
        }
    }
    // March detail of the first worker, whose records include the day that is removed and entered
    // again.
    const WorkerDetailRows detail = workerDetailRows(db, {2024, 3, PayPart::wholeMonth, 26, {}}, chan);
    add(detail.work);
    add(detail.advances);
    add(detail.charges);
    for (int month : {1, 2, 3}) {
        const SheetMonth sheet = readSheetMonth(db, lee, 2024, month);
        // One row for each month of the second worker: the day values, then advances, charges and
        // both totals.
        QStringList row(std::begin(sheet.dayValue), std::end(sheet.dayValue));
        row << QString::number(sheet.advances) << QString::number(sheet.charges)
            << QString::number(sheet.totals.first) << QString::number(sheet.totals.second);
        out.push_back(row);
    }
    // The first quarter, ending at the last second of 31 March so records on that day fall inside
    // it.
    const ReportPeriod q1{dbDateTime(2024, 1, 1), dbDateTime(2024, 3, 31, 23, 59, 59)};
    add(siteTable(siteFigures(db, q1), q1).rows);
    add(workerTable(workerFigures(db, q1), q1).rows);
    add(payRecordTable(payRecordFigures(db, q1), q1).rows);
    return out;
}

TEST(SchemaUpgrade, AVersionSevenFileGetsItsIndexesAndKeepsEveryFigure)
{
    // frameTables() is called before anything else in the test touches the table descriptors.
    frameTables();
    const std::filesystem::path folder = newDataFolder();
    const std::string file = (folder / "Brakmoor.mem").string();
    const dbDateTime now(2024, 4, 2, 9, 0);
    dbReference<Worker> chan, lee;
    dbReference<Place> site;
    std::vector<QStringList> before;
    {
        // Held in an optional so the version 7 declarations can be restored with reset() while the
        // database below stays open.
        std::optional<VersionSevenTables> seven(std::in_place);
        queltDatabase db;
        ASSERT_TRUE(db.open("Brakmoor", file.c_str()));
        createFirstRecords(db, now);
        {
            queltCursor<Config> c(&db, dbCursorForUpdate);
            ASSERT_EQ(c.select(), 1);
            // The first records written for now are marked as version 7, so the file looks as the
            // older program left it.
            c->version = 7;
            c.update();
        }
        std::vector<dbReference<Place>> places;
        for (const char* name : {"A", "B"}) {
            Place p;
            p.name = name;
            places.push_back(queltCursor<Place>(&db, dbCursorForUpdate).insert(p));
        }
        site = places[1];
        std::vector<dbReference<Worker>> workers;
        const char* ids[] = {"A123456(7)", "B234567(8)", "C345678(9)", "D456789(0)"};
        for (int i = 0; i < 4; i++) {
            Worker w;
            w.hkid = ids[i];
            w.name = ids[i];
            // Categories alternate 0, 1, 0, 1 and salaries run 600, 650, 700, 750.
            w.category = int8_t(i % 2);
            w.salary = 600 + 50 * i;
            w.enterDate = w.employDate = dbDateTime(2020, 1, 1);
            w.leaveDate = dbDateTime(0);
            w.holidayDate = dbDateTime(2099, 1, 1);
            workers.push_back(queltCursor<Worker>(&db, dbCursorForUpdate).insert(w));
        }
        chan = workers[0];
        lee = workers[1];
        // Work periods cycle through these ten values by n, including zero and negative ones; n
        // counts skipped days too, because the continue still runs the loop's increment.
        const float periods[] = {1, 1, 0.5f, 1, -1, 1.5f, 0, -0.8f, 1, 0.25f};
        std::vector<dbReference<Punishment>> types;
        {
            queltCursor<Punishment> p(&db);
            ASSERT_GT(p.select(), 0);
            do
                types.push_back(p.currentId());
            while (p.next());
        }
        // Three months, each worker most days at one site or the other (some
        // days at both); January paid, a removed and re-entered day in March.
        int n = 0;
        for (int month = 1; month <= 3; month++) {
            for (int day = 1; day <= 28; day++) {
                for (int i = 0; i < 4; i++, n++) {
                    // A worker is skipped on each day where day + i is a multiple of 7; for
                    // example on day 6 the second worker (i = 1) has no work.
                    if ((day + i) % 7 == 0)
                        continue;
                    Work w;
                    w.transDate = dbDateTime(2024, month, day);
                    w.period = periods[n % 10];
                    // A bool index: the site (B) when day + i is a multiple of 3, otherwise A. Day
                    // 3 for the first worker goes to B.
                    w.place = places[(day + i) % 3 == 0];
                    w.worker = workers[i];
                    w.amount = month == 1 ? 100.5f : 0;
                    queltCursor<Work>(&db, dbCursorForUpdate).insert(w);
                    // On days 9, 18 and 27 a second half-day record goes to the place picked by
                    // day + i + 1; for day 9 and the first worker that is A after B, for others it
                    // can repeat the same place.
                    if (day % 9 == 0) {
                        w.place = places[(day + i + 1) % 3 == 0];
                        w.period = 0.5f;
                        queltCursor<Work>(&db, dbCursorForUpdate).insert(w);
                    }
                }
                // On days 5, 10, 15, 20 and 25 one advance of 100 + day and one charge are
                // written, settled only in January, on workers picked by day modulo 4.
                if (day % 5 == 0) {
                    PrePayment a;
                    a.transDate = dbDateTime(2024, month, day, 10, 0);
                    a.description = "";
                    a.amount = 100 + day;
                    a.worker = workers[day % 4];
                    a.place = places[day % 2];
                    a.settle = month == 1;
                    queltCursor<PrePayment>(&db, dbCursorForUpdate).insert(a);
                    Punish c;
                    c.transDate = dbDateTime(2024, month, day, 11, 0);
                    c.worker = workers[(day + 1) % 4];
                    c.punishment = types[day % types.size()];
                    c.settle = month == 1;
                    queltCursor<Punish>(&db, dbCursorForUpdate).insert(c);
                }
            }
            // January wages only, one per worker, paid on 5 February.
            for (int i = 0; i < 4 && month == 1; i++) {
                WorkSalary pay;
                pay.salaryDate = dbDateTime(2024, 1, 1);
                pay.transDate = dbDateTime(2024, 2, 5);
                pay.worker = workers[i];
                pay.amount = 5000 + i;
                pay.mpf = 250;
                pay.remark = pay.chequeNo = "";
                queltCursor<WorkSalary>(&db, dbCursorForUpdate).insert(pay);
            }
        }
        {
            dbQuery q;
            const dbDateTime day(2024, 3, 6);
            q = "";
            // Selects every Work record dated 6 March: three of them, since the second worker is
            // skipped that day.
            q, dbDateTime::equalTo("transDate", day);
            queltCursor<Work> w(&db, dbCursorForUpdate);
            ASSERT_GT(w.select(q), 0);
            Work again = *w.get();
            // Every selected record is removed but only a copy of the first is inserted again, so
            // 6 March ends with a single record.
            w.removeAllSelected();
            queltCursor<Work>(&db, dbCursorForUpdate).insert(again);
        }
        db.commit();
        // The declared indexes match the file, since the undeclared ones were never built.
        EXPECT_EQ(missingIndexes(db), std::vector<std::string>{});  // none declared
        before = figures(db, chan, lee, site);
        db.commit();

        // The tables of version 8 on a file opened without them: the
        // upgrade refuses to record its version.
        seven.reset();
        // With the version 8 declarations back, 22 indexes are declared that the open file lacks.
        const std::vector<std::string> missing = missingIndexes(db);
        EXPECT_EQ(missing.size(), 22u);
        EXPECT_NE(std::find(missing.begin(), missing.end(), "Work.transDate.stamp"), missing.end());
        EXPECT_NE(std::find(missing.begin(), missing.end(), "PrePayment.settle"), missing.end());
        EXPECT_THROW(upgradeSchema(db, now), std::logic_error);
        // Rolls back whatever the failed upgrade wrote, so the stored version must still read 7.
        db.rollback();
        EXPECT_EQ(storedSchemaVersion(db), 7);
        db.commit();
        db.close();
    }

    queltDatabase db;
    ASSERT_TRUE(db.open("Brakmoor", file.c_str()));
    // Opening the file with the version 8 declarations builds the missing indexes, so none are
    // missing after the open.
    EXPECT_EQ(missingIndexes(db), std::vector<std::string>{});
    // Returns 7 on the first call and 8 on the second, when the stored version is already 8 and
    // nothing is changed.
    EXPECT_EQ(upgradeSchema(db, now), 7);
    db.commit();
    EXPECT_EQ(storedSchemaVersion(db), 8);
    EXPECT_EQ(upgradeSchema(db, now), 8);  // nothing more to do
    const std::vector<QStringList> after = figures(db, chan, lee, site);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); i++)
        EXPECT_EQ(after[i], before[i]) << "row " << i;
    // Guards against both lists being empty or near empty, which would make the comparison above
    // meaningless.
    EXPECT_GT(before.size(), 30u);
    db.commit();
    EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
    db.close();
}

}  // namespace
