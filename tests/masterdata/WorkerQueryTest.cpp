// The worker list's search as a table of criteria and the workers each one
// selects, on thirty workers with Chinese names, some holding ', % and _;
// the uniqueness tests of the worker register; the texts of a list row.
#include "WorkerTestSupport.h"
#include "workerQuery.h"

#include <functional>

namespace {

// hkid A1000NN is worker NN; unnamed fields keep WorkerRow's defaults.
const WorkerRow fixture[] = {
    {.hkid = "A100001", .name = "陳大文", .married = true, .green = "G1", .artCert = true, .salary = 850,
     .birthYear = 1975, .empNo = "E001"},
    {.hkid = "A100002", .name = "李小明", .category = 1, .green = "G2", .silver = "S2", .safeCert = true,
     .salary = 780, .enterYear = 2018},
    {.hkid = "A100003", .name = "黃志強", .studentNo = "AP001", .category = 2, .address = "", .art2Cert = true,
     .salary = 9000, .enterYear = 2020, .birthYear = 2002},
    {.hkid = "A100004", .name = "張家輝", .bad = true, .married = true, .artCert = true, .safeCert = true,
     .shipCert = true, .salary = 900, .enterYear = 2010, .birthYear = 1968},
    {.hkid = "A100005", .name = "劉德明", .category = 1, .married = true, .green = "G5"},
    {.hkid = "A100006", .name = "歐陽鳳儀", .studentNo = "AP006", .category = 3, .address = "", .salary = 9500,
     .enterYear = 2021, .birthYear = 2003},
    {.hkid = "A100007", .name = "陳'大文"},
    {.hkid = "A100008", .name = "李%明"},
    {.hkid = "A100009", .name = "100%張"},
    {.hkid = "A100010", .name = "O'Brien黃", .address = "", .salary = 812.5, .enterYear = 2012},
    {.hkid = "A100011", .name = "許冠文"},
    {.hkid = "A100012", .name = "何惜一", .birthYear = 1990},  // its bytes hold those of 中
    {.hkid = "A100013", .name = "鍾中華"},
    {.hkid = "A100014", .name = "陳美玲", .silver = "S14"},
    {.hkid = "A100015", .name = "林志偉", .studentNo = "AP015", .category = 2, .bad = true, .salary = 8800},
    {.hkid = "A100016", .name = "吳嘉欣", .studentNo = "AP016", .category = 4, .salary = 8900},
    {.hkid = "A100017", .name = "梁_偉", .studentNo = "AP017", .category = 5, .salary = 9100},
    {.hkid = "A100018", .name = "周大福"},
    {.hkid = "A100019", .name = "鄭秀文", .shipCert = true},
    {.hkid = "A100020", .name = "謝霆鋒", .married = true},
    {.hkid = "A100021", .name = "馬大文"},
    {.hkid = "A100022", .name = "羅文", .address = ""},
    {.hkid = "A100023", .name = "何家勁"},
    {.hkid = "A100024", .name = "曾志偉"},
    {.hkid = "A100025", .name = "鄧麗君"},
    {.hkid = "A100026", .name = "蔡'%明"},
    {.hkid = "A100027", .name = "郭富城"},
    {.hkid = "A100028", .name = "黎明"},
    {.hkid = "A100029", .name = "陳小春"},
    {.hkid = "A100030", .name = "袁詠儀"},
};

// The workers by number, in the order given.
std::vector<std::string> workers(std::initializer_list<int> numbers)
{
    std::vector<std::string> out;
    // Numbers count from 1, so worker n is fixture[n - 1]; for example, workers({20}) yields
    // "A100020". A number outside 1..30 would index past the array.
    for (int n : numbers)
        out.push_back(fixture[n - 1].hkid);
    return out;
}
// Every worker but the numbers given, in identity card order.
std::vector<std::string> allBut(std::initializer_list<int> numbers)
{
    std::vector<std::string> out;
    // This walks 1..30 in fixture order. Because the ids A100001..A100030 are equal-length texts,
    // fixture order is also identity card order. That makes allBut({}) the expected result of any
    // search that keeps everyone under " order by hkid".
    for (int n = 1; n <= 30; ++n)
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end())
            out.push_back(fixture[n - 1].hkid);
    return out;
}

// Each test gets all thirty fixture workers, added and committed in SetUp before the test body
// runs any select.
class WorkerSearchTable : public WorkerDatabase {
protected:
    void SetUp() override
    {
        WorkerDatabase::SetUp();
        WorkerWriter writer(db);
        for (const WorkerRow& r : fixture)
            writer.add(r);
        db.commit();
    }
    // The identity cards selected, in the order of the select, of the
    // records the search keeps.
    std::vector<std::string> run(WorkerSearch& search)
    {
        std::vector<std::string> out;
        queltCursor<Worker> c(&db);
        // The do/while is entered only when the select reports at least one record, so a criterion
        // that selects nothing gives an empty vector.
        if (c.select(search.query) > 0) {
            // The store's select can return records that matches() then rejects, as in the Big5
            // byte case below. The expected lists are therefore what both steps keep together, not
            // what the query alone returns.
            do
                if (search.matches(*c.get()))
                    out.push_back(storedText(c->hkid).toStdString());
            while (c.next());
        }
        return out;
    }
};

struct SearchCase {
    const char* what;
    std::function<void(WorkerCriteria&)> set;
    std::vector<std::string> expected;
    // When null, only the selected workers are checked. When set, the generated query text must
    // equal it exactly, placeholders and escape clause included.
    const char* text = nullptr;  // the query text, where it is worth pinning
};

TEST_F(WorkerSearchTable, CriteriaSelectExactlyTheirWorkers)
{
    // The "identity card part" case shows how a fragment selects: "10002" occurs in A100020
    // through A100029 but not in A100030, giving ten workers. The quote cases pin that ' and % in
    // the typed text are matched literally, and that an injected "' or name like '" matches no
    // one.
    const SearchCase cases[] = {
        {"no criteria: every worker by identity card", [](WorkerCriteria&) {}, allBut({}), " order by hkid"},
        {"identity card part", [](WorkerCriteria& c) { c.hkid = "10002"; },
         workers({20, 21, 22, 23, 24, 25, 26, 27, 28, 29}), "hkid like ? escape '\\' order by hkid"},
        {"blank identity card is no criterion", [](WorkerCriteria& c) { c.hkid = "   "; }, allBut({})},
        {"name part", [](WorkerCriteria& c) { c.name = "大文"; }, workers({1, 7, 21})},
        {"a quote in the name", [](WorkerCriteria& c) { c.name = "'"; }, workers({7, 10, 26})},
        {"a percent sign in the name", [](WorkerCriteria& c) { c.name = "%"; }, workers({8, 9, 26})},
        {"quote and percent together", [](WorkerCriteria& c) { c.name = "'%"; }, workers({26})},
        {"an underscore is no wildcard", [](WorkerCriteria& c) { c.name = "_"; }, workers({17})},
        {"a quote that would end a literal", [](WorkerCriteria& c) { c.name = "' or name like '"; }, {}},
        {"a character whose trail byte is the escape byte", [](WorkerCriteria& c) { c.name = "許"; },
         workers({11})},
        {"whole characters only, not bytes across two", [](WorkerCriteria& c) { c.name = "中"; }, workers({13})},
        {"name in name order", [](WorkerCriteria& c) { c.name = "文"; c.sortBy = 1; },
         workers({21, 11, 7, 1, 19, 22}), "name like ? escape '\\' order by name"},
        {"name and 學徒1類", [](WorkerCriteria& c) { c.name = "志"; c.category = 3; }, workers({3, 15}),
         "name like ? escape '\\' and category=2 order by hkid"},
        {"name and 非自僱人士", [](WorkerCriteria& c) { c.name = "明"; c.category = 2; }, workers({2, 5})},
        {"contract number part", [](WorkerCriteria& c) { c.studentNo = "AP01"; }, workers({15, 16, 17})},
        {"學徒2類", [](WorkerCriteria& c) { c.category = 6; }, workers({17})},
        {"black list 是", [](WorkerCriteria& c) { c.bad = 1; }, workers({4, 15}), "bad=true order by hkid"},
        {"black list 否", [](WorkerCriteria& c) { c.bad = 2; }, allBut({4, 15}), "bad=false order by hkid"},
        {"married 是", [](WorkerCriteria& c) { c.married = 1; }, workers({1, 4, 5, 20})},
        {"address 無", [](WorkerCriteria& c) { c.address = 2; }, workers({3, 6, 10, 22}),
         "address='' order by hkid"},
        {"address 有", [](WorkerCriteria& c) { c.address = 1; }, allBut({3, 6, 10, 22})},
        {"green card 有", [](WorkerCriteria& c) { c.green = 1; }, workers({1, 2, 5}), "green!='' order by hkid"},
        {"silver card 有", [](WorkerCriteria& c) { c.silver = 1; }, workers({2, 14})},
        {"silver card 無", [](WorkerCriteria& c) { c.silver = 2; }, allBut({2, 14})},
        {"師傅牌 有", [](WorkerCriteria& c) { c.artCert = 1; }, workers({1, 4})},
        {"督員牌 有", [](WorkerCriteria& c) { c.safeCert = 1; }, workers({2, 4})},
        {"中工牌 有", [](WorkerCriteria& c) { c.art2Cert = 1; }, workers({3})},
        {"吊船牌 有", [](WorkerCriteria& c) { c.shipCert = 1; }, workers({4, 19})},
        {"吊船牌 無", [](WorkerCriteria& c) { c.shipCert = 2; }, allBut({4, 19})},
        {"salary range, both ends included", [](WorkerCriteria& c) { c.salaryFrom = "8800"; c.salaryTo = "9100"; },
         workers({3, 15, 16, 17}), "salary<=? and salary>=? order by hkid"},
        {"salary range over decimals", [](WorkerCriteria& c) { c.salaryFrom = "800"; c.salaryTo = " 900 "; },
         allBut({2, 3, 6, 15, 16, 17})},
        {"salary range with one end is ignored", [](WorkerCriteria& c) { c.salaryFrom = "800"; }, allBut({})},
        {"year of joining", [](WorkerCriteria& c) { c.enterFrom = "2010"; c.enterTo = "2012"; }, workers({4, 10}),
         "enterDate.year<=? and enterDate.year>=? order by hkid"},
        {"year of birth", [](WorkerCriteria& c) { c.ageFrom = "2000"; c.ageTo = "2005"; }, workers({3, 6}),
         "birthTDate.year<=? and birthTDate.year>=? order by hkid"},
        {"married and 師傅牌", [](WorkerCriteria& c) { c.married = 1; c.artCert = 1; }, workers({1, 4}),
         "married=true and artCert=true order by hkid"},
        {"every kind at once",
         [](WorkerCriteria& c) {
             // Traced: "志" selects workers 3, 15 and 24. category 3 becomes category=2 in the
             // query, which keeps 3 and 15. bad=1 then leaves 15 (black-listed, address not
             // blank), and 15's salary of 8800 lies within 8000..9000.
             c.name = "志";
             c.category = 3;
             c.bad = 1;
             c.address = 1;
             c.salaryFrom = "8000";
             c.salaryTo = "9000";
         },
         workers({15})},
    };
    // Each case starts from a fresh WorkerCriteria and WorkerSearch, so no setting carries over
    // between cases. SCOPED_TRACE labels any failure with the case's description.
    for (const SearchCase& sc : cases) {
        SCOPED_TRACE(sc.what);
        WorkerCriteria c;
        sc.set(c);
        WorkerSearch search;
        // build() returns an empty string on success and a user-facing message otherwise. A failed
        // build would leave nothing meaningful to run, hence ASSERT rather than EXPECT.
        ASSERT_EQ(search.build(c), QString());
        if (sc.text)
            EXPECT_EQ(search.text(), sc.text);
        EXPECT_EQ(run(search), sc.expected);
        db.commit();
    }
}

// LIKE matches Big5 bytes: 何惜一 holds A4 A4, the bytes of 中, across the
// boundary of 惜 (B1 A4) and 一 (A4 40). The store selects it; the search
// must not keep it.
TEST_F(WorkerSearchTable, ByteMatchAcrossCharactersIsDropped)
{
    WorkerCriteria c;
    c.name = QStringLiteral("中");
    WorkerSearch search;
    ASSERT_EQ(search.build(c), QString());
    queltCursor<Worker> raw(&db);
    // The raw select returns two records, worker 13 and worker 12 (whose bytes contain those of 中
    // across a character boundary). run() applies matches() and keeps only 13.
    ASSERT_EQ(raw.select(search.query), 2);
    EXPECT_EQ(run(search), workers({13}));
}

TEST_F(WorkerSearchTable, RangeEndsMustBeIntegers)
{
    // Each case pairs bad input with the message naming its field. "1.5" is refused even though
    // salaries themselves may hold decimals, and "1990 or 1=1" is refused as not a number rather
    // than reaching the query.
    const struct {
        std::function<void(WorkerCriteria&)> set;
        const char* message;
    } cases[] = {
        {[](WorkerCriteria& c) { c.salaryFrom = "1.5"; c.salaryTo = "3"; }, "工資必須是數值."},
        {[](WorkerCriteria& c) { c.salaryFrom = "800"; c.salaryTo = "九百"; }, "工資必須是數值."},
        {[](WorkerCriteria& c) { c.enterFrom = "x"; c.enterTo = "2012"; }, "入職年份必須是數值."},
        {[](WorkerCriteria& c) { c.ageFrom = "1980"; c.ageTo = "1990 or 1=1"; }, "年齡必須是數值."},
    };
    for (const auto& rc : cases) {
        WorkerCriteria c;
        rc.set(c);
        WorkerSearch search;
        EXPECT_EQ(search.build(c), QString::fromUtf8(rc.message));
        // A rejected criterion leaves the query empty, so nothing can be selected with it.
        EXPECT_TRUE(search.query.isEmpty());
    }
}

TEST_F(WorkerSearchTable, TextWithoutBig5FormIsNamed)
{
    WorkerCriteria c;
    // The message must quote the offending character so the user can see which text could not be
    // converted.
    c.name = QStringLiteral("陈");  // simplified: no Big5 form
    WorkerSearch search;
    const QString message = search.build(c);
    EXPECT_TRUE(message.contains(QStringLiteral("陈"))) << message.toStdString();
}

TEST_F(WorkerSearchTable, NumbersTakenByAnotherWorker)
{
    dbReference<Worker> first;
    Worker w;
    // findWorker fills w and first for worker 1. first is then passed as the record to exclude in
    // the "his own" case.
    ASSERT_TRUE(findWorker("A100001", w, &first));
    const struct {
        WorkerNumber which;
        const char* typed;
        bool exceptFirst;
        bool taken;
    } cases[] = {
        {WorkerNumber::hkid, "A100001", false, true},
        {WorkerNumber::hkid, "A100001", true, false},  // his own
        {WorkerNumber::hkid, "A10000", false, false},  // compared whole, not as a pattern
        {WorkerNumber::hkid, "A1000%", false, false},
        {WorkerNumber::hkid, "A'", false, false},
        {WorkerNumber::empNo, "E001", false, true},
        {WorkerNumber::empNo, "", false, false},     // 29 workers have none
        {WorkerNumber::empNo, "  ", false, false},
        {WorkerNumber::studentNo, "AP001", false, true},
        {WorkerNumber::studentNo, "", false, false},  // 25 workers have none
        {WorkerNumber::studentNo, "AP00", false, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.typed);
        // A default-constructed dbReference excludes no record. The blank and empty rows show that
        // an empty number never counts as taken, even though most workers hold none; typed text is
        // compared whole, so "A10000" and "A1000%" match nobody.
        EXPECT_EQ(workerNumberTaken(db, tc.which, QString::fromUtf8(tc.typed),
                                    tc.exceptFirst ? first : dbReference<Worker>()),
                  tc.taken);
    }
    // There is one message per kind of number, so a caller can report which field clashed.
    EXPECT_EQ(workerNumberTakenText(WorkerNumber::hkid), QStringLiteral("身份證已存在."));
    EXPECT_EQ(workerNumberTakenText(WorkerNumber::empNo), QStringLiteral("員工編號已存在."));
    EXPECT_EQ(workerNumberTakenText(WorkerNumber::studentNo), QStringLiteral("學徒合約編號已存在."));
}

// This is a plain TEST with no database: a Worker is filled by hand and turned into the list's
// column texts.
TEST(WorkerRow, ColumnsOfTheList)
{
    Worker w;
    // w's text fields are given pointers into these std::strings, so the strings must stay alive
    // for as long as w is read below.
    const std::string hkid = *toBig5("A123456(7)"), name = *toBig5("歐陽鳳儀"), address = *toBig5("屯門"),
                      empty;
    w.hkid = hkid.c_str();
    w.name = name.c_str();
    w.studentNo = empty.c_str();
    w.address = address.c_str();
    // Null green and silver card fields appear as the empty sixth and seventh texts.
    w.green = w.silver = nullptr;  // an unset text shows empty
    // Category 3 shows as "學徒1A類", the fourth text.
    w.category = 3;
    // The salary prints with two decimals: 9500.5 becomes "9500.50".
    w.salary = 9500.5f;
    w.enterDate = dbDateTime(2021, 3, 1);
    w.birthTDate = queltTDateTime(2003, 6, 15);
    // The columns run hkid, name, contract number, category, address, green card, silver card,
    // salary, year of joining and age. The age at 2024-06-01 is 20: 7657 days since 2003-06-15,
    // divided by 365.25, is 20.96, cut to 20.
    const QStringList texts = workerRowTexts(w, queltTDateTime(2024, 6, 1, 9, 0, 0));
    EXPECT_EQ(texts, (QStringList{"A123456(7)", "歐陽鳳儀", "", "學徒1A類", "屯門", "", "", "9500.50", "2021", "20"}));
    // Days ÷ 365.25, cut toward zero.
    EXPECT_EQ(workerAge(w.birthTDate, queltTDateTime(2024, 6, 15)), 21);
    // A category outside the known range shows as an empty string rather than failing.
    w.category = 9;  // out of range: no category text
    EXPECT_EQ(workerRowTexts(w, queltTDateTime(2024, 6, 15))[3], QString());
}

}  // namespace
