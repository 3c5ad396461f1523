// The site and subcontract worker registers apart from their windows: the
// searches (bound texts, wildcards taken literally, the company through the
// site's reference), the main contractors offered, the company-in-use test
// leaving the transaction alone, and the two removal cascades counted per
// table.
#include "SiteTestSupport.h"

#include "placeQuery.h"
#include "sourceWorkerQuery.h"

namespace {

// SetUp seeds two companies and four sites in its own file. One company and one site name contain
// "%" so that a search can check wildcards are taken literally.
class SiteRules : public WorkerDatabase {
protected:
    const char* fileName() const override { return "site-rules.mem"; }
    void SetUp() override
    {
        WorkerDatabase::SetUp();
        SiteWriter w(db);
        east = w.company("東方工程");
        west = w.company("西方100%工程");
        w.place("將軍澳第一期", east, 0, "金門建築");
        w.place("將軍澳第二期", west, 1, "保華建築");
        w.place("沙田100%大樓", west, 0, "金門建築");
        w.place("青衣貨櫃碼頭", east, 1, "新昌營造");
        db.commit();
    }
    // Builds the search, expects no error text, and selects with its query. A selected record is
    // kept only if `matches` also accepts it, so both parts together decide the result.
    QStringList names(const PlaceCriteria& c)
    {
        PlaceSearch search;
        EXPECT_EQ(search.build(c), QString());
        QStringList out;
        queltCursor<Place> places(&db);
        if (places.select(search.query) > 0)
            do
                if (search.matches(*places.get()))
                    out << storedText(places->name);
            while (places.next());
        return out;
    }

    dbReference<Company> east, west;
};

TEST_F(SiteRules, SearchTextsAndResults)
{
    // User texts go into bound "?" parameters. The company text shaped like a condition is
    // compared as a plain name and matches nothing. A criteria type of 2 becomes "type=1" and
    // finds the two sites placed with 1.
    const struct {
        PlaceCriteria criteria;
        const char* text;
        QStringList names;
    } cases[] = {
        {{}, " order by name", {"將軍澳第一期", "將軍澳第二期", "沙田100%大樓", "青衣貨櫃碼頭"}},
        {{.name = "將軍澳"}, "name like ? escape '\\' order by name", {"將軍澳第一期", "將軍澳第二期"}},
        // "%" is the user's text, not a wildcard.
        {{.name = "100%"}, "name like ? escape '\\' order by name", {"沙田100%大樓"}},
        {{.type = 2, .sortBy = 1}, "type=1 order by type", {"將軍澳第二期", "青衣貨櫃碼頭"}},
        {{.name = "期", .company = "西方100%工程", .sortBy = 2},
         "name like ? escape '\\' and company.name=? order by company", {"將軍澳第二期"}},
        {{.company = "東方工程' or '1'='1"}, "company.name=? order by name", {}},
    };
    for (const auto& c : cases) {
        PlaceSearch search;
        ASSERT_EQ(search.build(c.criteria), QString());
        EXPECT_EQ(search.text(), c.text);
        // The order is that of the stored Big5 texts, tested with the store.
        QStringList got = names(c.criteria), expected = c.names;
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected) << c.text;
    }
    PlaceSearch refused;
    // An emoji has no Big5 form, so build refuses it with non-empty text.
    EXPECT_FALSE(refused.build({.name = QStringLiteral("😀")}).isEmpty());
}

TEST_F(SiteRules, BuildersCompaniesAndIncome)
{
    // 金門建築 is the builder of two sites and is offered once.
    QStringList builders = builderNames(db);
    builders.sort();
    EXPECT_EQ(builders, (QStringList{"保華建築", "新昌營造", "金門建築"}));

    const CompanyDirectory companies(db);
    EXPECT_EQ(companies.names(), (QStringList{"東方工程", "西方100%工程"}));
    EXPECT_EQ(companies.indexOf(west), 1);
    // A reference to no company yields removedCompany rather than an empty name.
    EXPECT_EQ(companies.nameOf(dbReference<Company>(oid_t(999999))), CompanyDirectory::removedCompany);

    SiteWriter w(db);
    const auto site = w.place("荃灣", east);
    w.income<Income1>(site, 1000.5f);
    w.income<Income1>(site, 2000);
    w.income<Income3>(site, 300);
    queltCursor<Place> places(&db);
    const Place* p = places.find(site);
    ASSERT_NE(p, nullptr);
    // The kind 1 incomes add up to 1000.5 + 2000 = 3000.5. No kind 2 income was written, so its
    // total is 0.
    EXPECT_DOUBLE_EQ(incomeTotal(db, *p, 1), 3000.5);
    EXPECT_DOUBLE_EQ(incomeTotal(db, *p, 2), 0);
    EXPECT_DOUBLE_EQ(incomeTotal(db, *p, 3), 300);
}

TEST_F(SiteRules, CompanyInUseReadsOnlyAndLeavesTheTransaction)
{
    SiteWriter w(db);
    const auto spare = w.company("南方工程");
    const auto paidBy = w.company("北方工程");
    WorkSalary pay;
    pay.company = paidBy;
    pay.remark = pay.chequeNo = "";
    queltCursor<WorkSalary>(&db, dbCursorForUpdate).insert(pay);
    db.commit();

    // Work of the site window not yet committed: an income just added.
    queltCursor<Place> places(&db);
    ASSERT_GT(places.select(), 0);
    // This income stays uncommitted through both refused checks. The count after the commit shows
    // that neither refusal rolled it back.
    w.income<Income2>(places.currentId(), 450);

    EXPECT_EQ(companyInUse(db, east), QStringLiteral("還有地盤使用這公司."));
    EXPECT_EQ(companyInUse(db, paidBy), QStringLiteral("還有出糧記錄使用這公司."));
    EXPECT_EQ(companyInUse(db, spare), QString());
    db.commit();
    EXPECT_EQ(countRecords<Income2>(db), 1);  // the refusals rolled nothing back
}

TEST_F(SiteRules, RemovingASiteTakesItsRecordsAndNothingElse)
{
    SiteWriter w(db);
    WorkerWriter workers(db);
    const auto worker = workers.add({.hkid = "A1", .name = "陳大文"});
    const auto sw = w.sourceWorker("B1", "判頭甲");
    Punishment type{"遲到", 50};
    const auto chargeType = queltCursor<Punishment>(&db, dbCursorForUpdate).insert(type);
    const auto doomed = w.place("拆卸地盤", east);
    const auto kept = w.place("保留地盤", east);
    for (auto site : {doomed, kept}) {
        w.recordsOf(site, sw, worker, chargeType);
        w.income<Income1>(site, 1);
        w.income<Income2>(site, 2);
        w.income<Income3>(site, 3);
    }
    db.commit();

    // tableCounts maps each table name to its record count. Each table listed below must lose
    // exactly one record, the doomed site's own, and every other table must keep its count.
    auto before = tableCounts(db);
    ASSERT_TRUE(removePlaceRecords(db, doomed));
    db.commit();
    auto after = tableCounts(db);
    for (const char* table : {"Place", "Income1", "Income2", "Income3", "Work", "PrePayment", "SourcePrePayment",
                              "OutSource", "OutSourceDone"})
        --before[table];
    EXPECT_EQ(after, before);
    // A second removal of the same site reports false.
    EXPECT_FALSE(removePlaceRecords(db, doomed));  // already gone
    EXPECT_EQ(PlaceDirectory(db).nameOf(doomed), PlaceDirectory::removedPlace);
    EXPECT_EQ(PlaceDirectory(db).nameOf(kept), QStringLiteral("保留地盤"));

    // The subcontract worker: his jobs, advances and charges go with him.
    before = after;
    ASSERT_TRUE(removeSourceWorkerRecords(db, sw));
    db.commit();
    for (const char* table : {"SourceWorker", "SourcePrePayment", "OutSource", "OutSourceDone", "SourcePunish"})
        --before[table];
    // SourcePunish loses two records: one from the loop above and one more here, since he had a
    // charge recorded on each site.
    before["SourcePunish"] -= 1;  // both of his charges (one per site recorded)
    EXPECT_EQ(tableCounts(db), before);
    EXPECT_EQ(SourceWorkerDirectory(db).nameOf(sw), SourceWorkerDirectory::removedSourceWorker);
}

TEST_F(SiteRules, SourceWorkerSearchAndOwnWorkersCards)
{
    SiteWriter w(db);
    w.sourceWorker("C300", "判頭_甲");
    w.sourceWorker("C100", "判頭乙");
    w.sourceWorker("D200", "油漆丙");
    WorkerWriter(db).add({.hkid = "E500", .name = "自己工人"});
    db.commit();
    const struct {
        SourceWorkerCriteria criteria;
        const char* text;
        QStringList names;
    } cases[] = {
        {{}, " order by hkid", {"判頭乙", "判頭_甲", "油漆丙"}},
        {{.name = "判頭", .sortBy = 1}, "name like ? escape '\\' order by name", {"判頭_甲", "判頭乙"}},
        {{.hkid = "C", .name = "_"}, "hkid like ? escape '\\' and name like ? escape '\\' order by hkid", {"判頭_甲"}},
    };
    for (const auto& c : cases) {
        SourceWorkerSearch search;
        ASSERT_EQ(search.build(c.criteria), QString());
        EXPECT_EQ(search.text(), c.text);
        QStringList got;
        queltCursor<SourceWorker> workers(&db);
        if (workers.select(search.query) > 0)
            do
                if (search.matches(*workers.get()))
                    got << storedText(workers->name);
            while (workers.next());
        QStringList expected = c.names;
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected) << c.text;
    }
    EXPECT_TRUE(ownWorkerHasHkid(db, QStringLiteral("E500")));
    // Only own workers' cards count. C100 belongs to a subcontract worker.
    EXPECT_FALSE(ownWorkerHasHkid(db, QStringLiteral("C100")));  // a subcontract worker's card is no own worker's
}

}  // namespace
