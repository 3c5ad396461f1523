// The registers' writes without their windows: each write kept or dropped
// whole, refusals that write nothing, and the writes a site window leaves
// open for its opener (income, a company removed) dropped by a failure.
#include <stdexcept>

#include "SiteTestSupport.h"

#include "placeQuery.h"
#include "placeStore.h"
#include "sourceWorkerStore.h"
#include "workerStore.h"

namespace {

class RegisterStore : public WorkerDatabase {
protected:
    const char* fileName() const override { return "register-store.mem"; }
    void SetUp() override
    {
        WorkerDatabase::SetUp();
        SiteWriter w(db);
        east = w.company("東方工程");
        west = w.company("西方工程");
        site = w.place("青衣貨櫃碼頭", east);
        WorkerWriter(db).add({.hkid = "A123456(3)", .name = "陳大文", .empNo = "E01"});
        db.commit();
    }
    // Fills a worker as the window would, with the texts typed.
    static WorkerFields workerFields(const char* hkid, const char* empNo, float salary)
    {
        return [=](Worker& w, queltBuffer& texts, QString*) {
            w.hkid = texts.store(toBig5(hkid)->c_str());
            w.name = texts.store(toBig5("李小明")->c_str());
            w.empNo = texts.store(toBig5(empNo)->c_str());
            w.studentNo = w.address = w.tel = w.mobile = w.bank = w.green = w.silver = w.otherCert = w.remark =
                texts.store("");
            w.salary = salary;
            w.enterDate = dbDateTime(2025, 4, 1);
            return true;
        };
    }
    QString placeName()
    {
        queltCursor<Place> places(&db);
        const Place* p = places.find(site);
        return p ? storedText(p->name) : QString();
    }
    static constexpr const char* dropped = " (這次的更改已全部取消.)";

    dbReference<Company> east, west;
    dbReference<Place> site;
};

TEST_F(RegisterStore, AWorkersStartingWageIsHisFirstAdjustmentAndATakenNumberWritesNothing)
{
    const struct {
        const char* hkid;
        const char* empNo;
        float salary;
        RegisterWrite::Outcome outcome;
        QString text;
        int adjustments;
    } cases[] = {
        {"A123456(3)", "E02", 700, RegisterWrite::refused, QStringLiteral("身份證已存在."), 0},
        {"B111111(1)", "E01", 700, RegisterWrite::refused, workerNumberTakenText(WorkerNumber::empNo), 0},
        {"B111111(1)", "E02", 0, RegisterWrite::stored, QString(), 0},
        {"C222222(2)", "E03", 820.5f, RegisterWrite::stored, QString(), 1},
    };
    int workers = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hkid);
        dbReference<Worker> added;
        const RegisterWrite w =
            insertWorker(db, {QString::fromUtf8(c.hkid), QString::fromUtf8(c.empNo), QString()},
                         workerFields(c.hkid, c.empNo, c.salary), &added);
        EXPECT_EQ(w.outcome, c.outcome);
        EXPECT_EQ(w.text, c.text);
        db.rollback();  // a stored worker is committed already
        if (w.isStored())
            ++workers;
        EXPECT_EQ(countRecords<Worker>(db), workers);
        dbQuery q;
        q = "worker=", added;
        queltCursor<Adjust> adjustments(&db);
        EXPECT_EQ(added.isNull() ? 0 : adjustments.select(q), c.adjustments);
        if (c.adjustments == 1) {
            EXPECT_FLOAT_EQ(adjustments->salary, 820.5f);
            EXPECT_EQ(adjustments->adjustDate, dbDateTime(2025, 4, 1));  // from his joining
        }
    }
}

TEST_F(RegisterStore, AFailingWriteKeepsNothingOfItsTransaction)
{
    // A fill that has written part of the transaction (a company here)
    // and then fails: nothing of it is left for a later commit.
    const auto failing = [this](Place& p, queltBuffer& texts, QString*) -> bool {
        SiteWriter(db).company("半途公司");
        p.name = texts.store(toBig5("改了一半")->c_str());
        throw std::runtime_error("disk full");
    };
    EXPECT_EQ(addPlaceIncome(db, site, 2, 800, dbDateTime(2025, 5, 1)), QString());  // left open by the window
    const RegisterWrite w = updatePlace(db, site, failing);
    EXPECT_EQ(w.outcome, RegisterWrite::failed);
    EXPECT_EQ(w.text, QStringLiteral("程式錯誤: disk full") + dropped);
    db.commit();  // the opener's next commit keeps nothing of it
    EXPECT_EQ(placeName(), QStringLiteral("青衣貨櫃碼頭"));
    EXPECT_EQ(countRecords<Company>(db), 2);
    EXPECT_EQ(countRecords<Income2>(db), 0);

    EXPECT_EQ(insertPlace(db, failing).outcome, RegisterWrite::failed);
    const auto failingWorker = [&](Worker&, queltBuffer&, QString*) -> bool { throw dbException(0, "disk full"); };
    const RegisterWrite wf = insertWorker(db, {QStringLiteral("D333333(3)"), QString(), QString()}, failingWorker);
    EXPECT_TRUE(wf.text.startsWith(QStringLiteral("資料庫錯誤: "))) << wf.text.toStdString();
    db.commit();
    EXPECT_EQ(countRecords<Place>(db), 1);
    EXPECT_EQ(countRecords<Company>(db), 2);
    EXPECT_EQ(countRecords<Worker>(db), 1);

    // A failing step of a window's open work drops what the window had
    // written before it, which its opener would otherwise commit.
    EXPECT_EQ(addPlaceIncome(db, site, 1, 90, dbDateTime(2025, 5, 2)), QString());
    EXPECT_EQ(writeIntoOpenTransaction(db, []() -> QString { throw std::runtime_error("bad row"); }),
              QStringLiteral("程式錯誤: bad row") + dropped);
    db.commit();
    EXPECT_EQ(countRecords<Income1>(db), 0);
}

TEST_F(RegisterStore, CompaniesAndIncomeWrittenAsTheSiteWindowAsks)
{
    // Added and renamed: committed at once.
    dbReference<Company> north;
    EXPECT_TRUE(insertCompany(db, QStringLiteral("北方工程"), &north).isStored());
    EXPECT_TRUE(renameCompany(db, north, QStringLiteral("北方建設")).isStored());
    db.rollback();
    EXPECT_EQ(CompanyDirectory(db).names(), (QStringList{"東方工程", "西方工程", "北方建設"}));

    // A name Big5 cannot hold is refused before anything is written.
    const RegisterWrite emoji = insertCompany(db, QStringLiteral("笑臉😀工程"));
    EXPECT_EQ(emoji.outcome, RegisterWrite::refused);
    EXPECT_FALSE(emoji.text.isEmpty());
    EXPECT_EQ(renameCompany(db, north, QStringLiteral("笑臉😀")).outcome, RegisterWrite::refused);
    EXPECT_EQ(countRecords<Company>(db), 3);

    // Income and removals stay open for the opener; a refused removal
    // leaves them so.
    EXPECT_EQ(addPlaceIncome(db, site, 3, 250.5, dbDateTime(2025, 5, 1)), QString());
    EXPECT_EQ(removeCompany(db, east), QStringLiteral("還有地盤使用這公司."));
    EXPECT_EQ(removeCompany(db, west), QString());
    EXPECT_EQ(countRecords<Income3>(db), 1);
    EXPECT_EQ(countRecords<Company>(db), 2);
    db.rollback();  // a cancelled change
    EXPECT_EQ(countRecords<Income3>(db), 0);
    EXPECT_EQ(countRecords<Company>(db), 3);

    // A company or site removed meanwhile is missing, not an error.
    EXPECT_EQ(removeCompany(db, north), QString());
    db.commit();
    EXPECT_EQ(renameCompany(db, north, QStringLiteral("南方工程")).outcome, RegisterWrite::missing);
    const auto rename = [](Place& p, queltBuffer& texts, QString*) {
        p.name = texts.store(toBig5("青衣二期")->c_str());
        return true;
    };
    EXPECT_TRUE(updatePlace(db, site, rename).isStored());
    db.rollback();
    EXPECT_EQ(placeName(), QStringLiteral("青衣二期"));
}

TEST_F(RegisterStore, ASubcontractWorkerWithAnOwnWorkersCardIsRefused)
{
    const auto fields = [](const char* hkid) {
        return [hkid](SourceWorker& w, queltBuffer& texts, QString*) {
            w.hkid = texts.store(toBig5(hkid)->c_str());
            w.name = texts.store(toBig5("黃判工")->c_str());
            w.address = w.tel = w.mobile = w.employee = w.remark = texts.store("");
            return true;
        };
    };
    const RegisterWrite own = insertSourceWorker(db, QStringLiteral("A123456(3)"), fields("A123456(3)"));
    EXPECT_EQ(own.outcome, RegisterWrite::refused);
    EXPECT_EQ(own.text, QStringLiteral("身份證已存在."));
    EXPECT_EQ(countRecords<SourceWorker>(db), 0);

    dbReference<SourceWorker> added;
    ASSERT_TRUE(insertSourceWorker(db, QStringLiteral("E444444(4)"), fields("E444444(4)"), &added).isStored());
    db.rollback();
    ASSERT_EQ(countRecords<SourceWorker>(db), 1);
    EXPECT_EQ(updateSourceWorker(db, added, QStringLiteral("A123456(3)"), fields("A123456(3)")).outcome,
              RegisterWrite::refused);
    EXPECT_TRUE(updateSourceWorker(db, added, QStringLiteral("F555555(5)"), fields("F555555(5)")).isStored());
    db.rollback();
    queltCursor<SourceWorker> workers(&db);
    ASSERT_NE(workers.find(added), nullptr);
    EXPECT_EQ(storedText(workers->hkid), QStringLiteral("F555555(5)"));
    EXPECT_EQ(workers->salaryDate, dbDateTime(0));
}

}  // namespace
