/*
 * Fills a database with generated demo records that come out the same on every run. It first
 * writes companies, charge types, sites, own workers and subcontract workers. Then, month by
 * month, it writes attendance, advances, charges, outsourced jobs and, in the years' mode, site
 * income, and follows each month with its salary payments and subcontract settlement. Demo holds
 * the shared state: the fixed-seed generator whose sequence of draws decides every value, the Big5
 * text keeper, the references of records already written, and the running DemoSummary counts.
 * fillDemoData must run the setup steps before the month loop, because later steps index the
 * companies, sites, workers and charge types the earlier ones collect.
 */
#include "demoData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <set>
#include <stdexcept>
#include <vector>

// The store's headers before Qt's: both define METHOD.
#include "Big5Text.h"
#include "Housekeeping.h"
#include "OwnerCompany.h"
#include "mpfScheme.h"
#include "Schema.h"
#include "outSourceStore.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "salaryRules.h"
#include "salaryStore.h"
#include "sheetRules.h"
#include "sheetStore.h"
#include "sourceSettlement.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace {

// A small generator of our own: std::uniform_int_distribution differs
// between standard libraries, and the demo must be the same everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint32_t next()
    {
        // A 64-bit linear congruential step; the top 31 bits are returned, since the low bits of
        // such a generator repeat with short periods.
        s_ = s_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(s_ >> 33);
    }
    // n must be positive, since zero would divide by zero; the result lies in [0, n).
    int below(int n) { return int(next() % uint32_t(n)); }
    // Both ends are included: between(5, 25) draws one of 21 values.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // True for percent of the 100 values of below(100): chance(25) holds for 0..24.
    bool chance(int percent) { return below(100) < percent; }
    // The array size comes from its type, so the pick is over the whole table.
    template <class T, size_t N>
    const T& pick(const T (&items)[N]) { return items[below(int(N))]; }

private:
    uint64_t s_;
};

// Keeps the Big5 copies of a record's texts alive until it is stored.
class Texts {
public:
    // The returned pointer stays valid until clear, because a deque keeps its elements in place
    // when more are pushed at the back; each text field of a record can therefore point into it.
    const char* operator()(const QString& text) { return (*this)(text.toStdString()); }
    const char* operator()(const std::string& utf8)
    {
        std::optional<std::string> big5 = toBig5(utf8);
        // The demo's own fixed texts: one without a Big5 form is a fault here.
        if (!big5)
            throw std::logic_error("a demo text has no Big5 form: " + utf8);
        kept_.push_back(std::move(*big5));
        return kept_.back().c_str();
    }
    // Invalidates every pointer handed out, so it is called only after the record using them is
    // inserted.
    void clear() { kept_.clear(); }

private:
    std::deque<std::string> kept_;
};

// Besides pick, districts is indexed by i % 20 and rng.below(20), and siteKinds by % 10, so those
// two tables need at least twenty and ten entries.
const char* const surnames[] = {"陳", "李", "黃", "張", "梁", "林", "劉", "吳", "何", "王",
                                "鄭", "楊", "麥", "郭", "蔡", "曾", "謝", "羅", "馮", "葉"};
const char* const givenFirst[] = {"志", "家", "國", "偉", "建", "文", "子", "永", "嘉", "俊",
                                  "浩", "達", "錦", "耀", "德", "振", "少", "世", "大", "漢"};
const char* const givenSecond[] = {"明", "強", "華", "輝", "成", "良", "雄", "傑", "豪", "昌",
                                   "榮", "權", "安", "泰", "忠", "民", "康", "光", "邦", "興"};
const char* const districts[] = {"九龍灣", "觀塘", "將軍澳", "沙田", "大埔", "荃灣", "葵涌", "屯門", "元朗", "上水",
                                 "紅磡", "旺角", "深水埗", "柴灣", "鰂魚涌", "香港仔", "薄扶林", "西環", "東涌", "馬鞍山"};
const char* const siteKinds[] = {"花園第三座", "邨翻新工程", "商業大廈", "工業大廈外牆", "住宅項目第二期",
                                 "學校維修工程", "屋苑外牆翻新", "酒店裝修工程", "政府合署", "社區會堂"};
const char* const builders[] = {"東昇建築有限公司", "華建營造有限公司", "信安建築工程有限公司", "永德建設有限公司",
                                "利興營造有限公司"};
const char* const streets[] = {"彩虹道", "牛頭角道", "寶琳北路", "大埔道", "青山公路", "沙咀道", "英皇道", "荔枝角道",
                               "窩打老道", "屯門鄉事會路"};
const char* const jobs[] = {"外牆噴漆 (平方米)", "室內批灰 (平方米)", "油漆天花 (平方米)", "鐵閘油漆 (件)",
                            "防水塗層 (平方米)", "走廊油漆 (層)"};
const char* const advanceTexts[] = {"預支人工", "借糧", "交通費預支", "工具按金退還"};

// Our companies: the owner and two sister companies that take sites.
const char* const companyNames[] = {"宏達油漆工程有限公司", "宏達噴漆工程有限公司", "宏達建築裝飾有限公司"};

// Zero-pads on the left to width and never shortens: digitsText(42, 4) gives 0042, and
// digitsText(12345, 3) gives 12345.
std::string digitsText(int n, int width)
{
    std::string s = std::to_string(n);
    return std::string(size_t(width) > s.size() ? size_t(width) - s.size() : 0, '0') + s;
}

// One own worker's demo state kept beside his stored record; the monthly steps read it, and
// attendance updates the holiday balance.
struct DemoWorker {
    dbReference<Worker> ref;
    // 0 is self-employed with no scheme, 1 a daily-paid employee, and 2 and above an apprentice,
    // as ownWorkers assigns them.
    int category = 1;
    int home = 0;  // index of the site he works at most
    // Paid leave balance in days, lowered by leave taken and, in the years' demo, renewed on each
    // anniversary; written back to the Worker after every month.
    double holiday = 0;
    bool works = true;  // has attendance in the demo months
    // The months (counted from the demo's first) he works in: [from, to).
    int from = 0, to = 1 << 30;
    int joinedYear = 0, anniversary = 1;  // his service: the year and month he was employed
};

struct Demo {
    Demo(queltDatabase& database, int demoYears) : db(database), years(demoYears)
    {
        if (years > 0) {
            // Ending where the three-month demo ends, so that both show the
            // same current months.
            months = 12 * years;
            const QDate last(demoYear, demoFirstMonth + demoMonths - 1, 1);
            // Example: with years = 2, months is 24 and the first month lies 23 months before the
            // three-month demo's last month.
            const QDate first = last.addMonths(1 - months);
            firstYear = first.year();
            firstMonth = first.month();
        }
    }

    queltDatabase& db;
    int years = 0;  // 0: the three-month demo
    int months = demoMonths;
    int firstYear = demoYear, firstMonth = demoFirstMonth;
    int month = 0;  // the month being written, counted from the first
    // Fixed seed: every step draws from this one sequence in a fixed order, so adding or moving a
    // draw changes all data generated after it.
    Rng rng{20260701};
    Texts texts;
    DemoSummary sum;
    std::vector<dbReference<Company>> companies;
    std::vector<dbReference<Place>> sites;
    std::vector<DemoWorker> workers;
    std::vector<dbReference<SourceWorker>> sourceWorkers;
    std::vector<dbReference<Punishment>> chargeTypes;
    // Every HKID written, for own workers, subcontract workers and their listed men alike, so none
    // repeats.
    std::set<std::string> hkids;
    // Next cheque number; each paid row takes one, starting at HS100001.
    int cheque = 100001;

    // Draws a letter and six digits (100000..999999) until the number with its check digit has not
    // been used before.
    std::string newHkid()
    {
        for (;;) {
            const std::string letters(1, char('A' + rng.below(26)));
            const std::string id = hkidWithCheckDigit(letters, rng.between(100000, 999999));
            if (hkids.insert(id).second)
                return id;
        }
    }
    std::string newName() { return std::string(rng.pick(surnames)) + rng.pick(givenFirst) + rng.pick(givenSecond); }
    // The leading digit and seven zero-padded digits make eight characters.
    std::string phone(char first) { return std::string(1, first) + digitsText(rng.between(0, 9999999), 7); }

    // The twenty sites at work in the month being written: over the years
    // the office moves on from finished sites to new ones.
    int windowStart(int m) const { return years > 0 ? m * (int(sites.size()) - 20) / std::max(1, months - 1) : 0; }
    // k runs 0..19 over the window that starts at windowStart(month). With years = 2 there are 28
    // sites over 24 months: windowStart(23) = 23·8/23 = 8, so the last month works sites 8..27.
    // Since 4·years < 12·years − 1, the window moves at most one site a month.
    dbReference<Place> activeSite(int k) const { return sites[size_t(windowStart(month) + k)]; }
    // from is inclusive and to exclusive, both month indexes like month.
    bool working(const DemoWorker& d) const { return d.works && month >= d.from && month < d.to; }
    // m counts from the first demo month, so m = 0 is firstYear/firstMonth.
    QDate monthDate(int m) const { return QDate(firstYear, firstMonth, 1).addMonths(m); }

    void companiesAndCharges()
    {
        const dbDateTime created(firstYear, firstMonth, 1, 9, 0, 0);
        // Runs before anything else is inserted, with the first month's date as the creation time.
        createFirstRecords(db, created);
        setOwnerCompanyName(db, QString::fromUtf8(companyNames[0]));
        setMpfEmployerNumbers(db, {QStringLiteral("MT00123456"), QStringLiteral("ER-20240601"), QStringLiteral("SITE")});
        queltCursor<Company> cc(&db, dbCursorForUpdate);
        for (const char* name : companyNames) {
            Company c;
            c.name = texts(std::string(name));
            // Kept in order: index 0 is the owner and 1 and 2 the sister companies, as
            // sitesAndIncome and payPeriod use them.
            companies.push_back(cc.insert(c));
        }
        // Two charge types of the office's own besides the standard ones.
        queltCursor<Punishment> pc(&db, dbCursorForUpdate);
        const struct { const char* description; float amount; } own[] = {
            {"遺失安全帽", 80}, {"損壞公司工具", 150}};
        for (const auto& o : own) {
            Punishment p;
            p.description = texts(std::string(o.description));
            p.amount = o.amount;
            pc.insert(p);
        }
        // Collects every Punishment record, so the list holds the existing ones as well as the two
        // just inserted.
        if (pc.select() > 0) {
            do
                chargeTypes.push_back(pc.currentId());
            while (pc.next());
        }
        // Cleared only now, because the company and charge fields point into texts until they are
        // inserted.
        texts.clear();
        sum.companies = int(companies.size());
        sum.chargeTypes = int(chargeTypes.size());
    }

    void sitesAndIncome()
    {
        queltCursor<Place> pc(&db, dbCursorForUpdate);
        // Twenty sites at work, plus four more each year for the window to move on to.
        const int count = years > 0 ? 20 + 4 * years : 20;
        for (int i = 0; i < count; i++) {
            Place p;
            // i / 20 shifts the kind by one for each later round of twenty, so a later site in the
            // same district gets another kind.
            p.name = texts(std::string(districts[i % 20]) + siteKinds[(i * 3 + i / 20) % 10]);
            p.builder = texts(std::string(rng.pick(builders)));
            p.worker = texts(newName());
            p.manager = texts(newName());
            // Contract sums from 300000 to 4800000 in steps of 10000.
            p.amount = float(rng.between(30, 480) * 10000);
            // The day is at most 28 so the date exists in every month; the same cap is used for
            // the other generated dates.
            p.startDate = dbDateTime(firstYear - rng.between(0, 1), rng.between(1, 6), rng.between(1, 28));
            if (i >= 20) {
                // A later site starts in the month it joins the twenty at work.
                int m = 0;
                // Finds the first month whose window reaches site i. With years = 2 and count 28,
                // site 20 needs windowStartFor(m, 28) ≥ 1: month 2 gives 16/23 = 0 and month 3
                // gives 24/23 = 1, so it starts in month 3.
                while (m < months - 1 && windowStartFor(m, count) + 20 <= i)
                    m++;
                const QDate start = monthDate(m);
                p.startDate = dbDateTime(start.year(), start.month(), 1);
            }
            p.type = int8_t(i % 3 == 2 ? 1 : 0);
            // Every fifth site goes to a sister company, alternating: i = 4 goes to companies[1],
            // i = 9 to companies[2], i = 14 to companies[1]; all others go to the owner.
            p.company = companies[size_t(i % 5 == 4 ? 1 + i % 2 : 0)];
            sites.push_back(pc.insert(p));
            texts.clear();
        }
        sum.sites = int(sites.size());
        if (years > 0)
            return;  // the years' income is written month by month (monthIncome)
        // Three-month demo only: each of the twenty sites gets its income for the demo months
        // here.
        for (size_t i = 0; i < sites.size(); i++) {
            // Progress payments most months, now and then additional works
            // and, for the older sites, retention money.
            for (int m = 0; m < demoMonths; m++) {
                const dbDateTime when(demoYear, demoFirstMonth + m, rng.between(5, 25));
                if (rng.chance(75)) {
                    Income1 r;
                    r.transDate = when;
                    r.amount = float(rng.between(5, 60) * 5000);
                    r.place = sites[i];
                    queltCursor<Income1>(&db, dbCursorForUpdate).insert(r);
                    sum.incomes++;
                }
                if (rng.chance(20)) {
                    Income2 r;
                    r.transDate = when;
                    r.amount = float(rng.between(2, 30) * 1000);
                    r.place = sites[i];
                    queltCursor<Income2>(&db, dbCursorForUpdate).insert(r);
                    sum.incomes++;
                }
            }
            // One site in four (i % 4 == 0) gets a single retention record in the second demo
            // month.
            if (i % 4 == 0) {
                Income3 r;
                r.transDate = dbDateTime(demoYear, demoFirstMonth + 1, 30);
                r.amount = float(rng.between(10, 80) * 1000);
                r.place = sites[i];
                queltCursor<Income3>(&db, dbCursorForUpdate).insert(r);
                sum.incomes++;
            }
        }
    }

    // Same formula as windowStart, but with the site count passed in, for use while sites is still
    // being filled.
    int windowStartFor(int m, int siteCount) const { return m * (siteCount - 20) / std::max(1, months - 1); }

    // A month's income of the sites at work, for the years' demo: progress
    // payments, additional works now and then, and the retention money of
    // some sites when they are finished.
    void monthIncome(int year, int monthOfYear)
    {
        // Only the twenty sites in the current window get progress and additional-works income.
        for (int k = 0; k < 20; k++) {
            const dbDateTime when(year, monthOfYear, rng.between(5, 25));
            if (rng.chance(75)) {
                Income1 r;
                r.transDate = when;
                r.amount = float(rng.between(5, 60) * 5000);
                r.place = activeSite(k);
                queltCursor<Income1>(&db, dbCursorForUpdate).insert(r);
                sum.incomes++;
            }
            if (rng.chance(20)) {
                Income2 r;
                r.transDate = when;
                r.amount = float(rng.between(2, 30) * 1000);
                r.place = activeSite(k);
                queltCursor<Income2>(&db, dbCursorForUpdate).insert(r);
                sum.incomes++;
            }
        }
        const int first = windowStart(month);
        // Retention comes in a site's last month at work. When next month's window starts one
        // later, the site at first drops out, and it pays only if its index is a multiple of four;
        // the last demo month never pays. Example: with years = 2 the window starts at 0 in month
        // 2 and at 1 in month 3, so site 0 is paid in month 2.
        if (month + 1 < months && windowStart(month + 1) > first && first % 4 == 0) {
            Income3 r;
            r.transDate = dbDateTime(year, monthOfYear, 28);
            r.amount = float(rng.between(10, 80) * 1000);
            r.place = sites[size_t(first)];
            queltCursor<Income3>(&db, dbCursorForUpdate).insert(r);
            sum.incomes++;
        }
    }

    void ownWorkers()
    {
        Setting setting;
        {
            // Only the first Setting record is read, for the apprentice monthly salaries.
            queltCursor<Setting> sc(&db);
            sc.select();
            setting = *sc.get();
        }
        // Categories 2..5 index this by category − 2, so category 5 reuses the first type's
        // salary.
        const float apprenticeSalary[] = {setting.firstTypeSalary, setting.secondTypeSalary, setting.thirdTypeSalary,
                                          setting.firstTypeSalary};
        queltCursor<Worker> wc(&db, dbCursorForUpdate);
        // In the years' demo, 270 workers are there from the start and sixty join later.
        const int count = years > 0 ? 330 : 120;
        for (int i = 0; i < count; i++) {
            DemoWorker d;
            // Mostly employees paid by the day; some self-employed; eight
            // apprentices paid by the month.
            d.category = i % 15 == 7 ? 2 + (i / 15) % 4 : (i % 6 == 0 ? 0 : 1);
            // Homes 0..19 spread the workers evenly over the twenty window places.
            d.home = i % 20;
            Worker w;
            w.hkid = texts(newHkid());
            w.name = texts(newName());
            w.address = texts(std::string(districts[rng.below(20)]) + rng.pick(streets) +
                              std::to_string(rng.between(1, 400)) + "號" + std::to_string(rng.between(2, 30)) + "樓" +
                              char('A' + rng.below(8)) + "室");
            w.birthDate = dbDateTime();  // never used: the birth date is birthTDate
            w.birthTDate = queltTDateTime(rng.between(1962, d.category >= 2 ? 2007 : 1998), rng.between(1, 12),
                                          rng.between(1, 28));
            // Apprentices joined the year before the first demo year; others joined between 2008
            // and then.
            int joined = d.category >= 2 ? firstYear - 1 : rng.between(2008, firstYear - 1);
            dbDateTime enter(joined, rng.between(1, 12), rng.between(1, 28));
            if (years > 0 && i >= 270) {
                // Sixty join over the years, on the first of a month.
                d.from = (i - 270) * months / 60 + 1;
                const QDate q = monthDate(d.from);
                joined = q.year();
                enter = dbDateTime(q.year(), q.month(), 1);
            }
            d.joinedYear = joined;
            d.anniversary = enter.month();
            w.enterDate = enter;
            w.employDate = enter;
            w.leaveDate = dbDateTime(0);
            w.adjustDate = dbDateTime(0);
            // False only when i % 9 is 4.
            w.sex = i % 9 != 4;
            w.bad = false;
            w.category = int8_t(d.category);
            w.tel = texts(phone('2'));
            w.mobile = texts(phone(i % 2 ? '9' : '6'));
            w.bank = texts(digitsText(rng.between(100, 999), 3) + "-" + digitsText(rng.between(0, 999999), 6) + "-" +
                           digitsText(rng.between(0, 999), 3));
            // Daily-paid and self-employed rates run from 600 to 1150 in steps of 10.
            w.salary = d.category >= 2 ? apprenticeSalary[d.category - 2] : float(rng.between(60, 115) * 10);
            w.green = texts("G" + digitsText(rng.between(0, 9999999), 7));
            w.greenDate = dbDateTime(demoYear + rng.between(0, 3), rng.between(1, 12), rng.between(1, 28));
            const bool silver = rng.chance(30);
            w.silver = texts(silver ? "S" + digitsText(rng.between(0, 999999), 6) : std::string());
            // dbDateTime(0) is written wherever a record has no such date.
            w.silverDate = silver ? dbDateTime(demoYear + rng.between(0, 3), rng.between(1, 12), 1) : dbDateTime(0);
            w.artCert = rng.chance(40);
            w.safeCert = rng.chance(10);
            w.art2Cert = rng.chance(25);
            w.shipCert = rng.chance(15);
            w.shipDate = w.shipCert ? dbDateTime(demoYear + 1, rng.between(1, 12), 1) : dbDateTime(0);
            w.otherCert = texts(std::string(rng.chance(10) ? "棚架工人證書" : ""));
            w.salaryDate = dbDateTime(0);
            w.married = rng.chance(60);
            w.remark = texts(std::string(""));
            w.empNo = texts("E" + digitsText(i + 1, 4));
            // Only apprentices get a student number.
            w.studentNo = texts(d.category >= 2 ? "AP" + digitsText(demoYear - 2000, 2) + "-" + digitsText(i, 3)
                                                : std::string());
            const int service = firstYear - joined;
            // Example: six years of service gives 13 days; from eight years on it stays at 15;
            // under one year gives none.
            d.holiday = service >= 1 ? 7 + std::min(service, 8) : 0;
            w.holiday = float(d.holiday);
            w.holidayDate = dbDateTime(demoYear + 1, enter.month(), std::min(enter.day(), 28));
            // Two have left and one is on the black list: they have no
            // attendance in these months.
            if (i == 30 || i == 75) {
                // The day before the first demo month, so none of the demo months falls in his
                // service.
                const QDate before = monthDate(0).addDays(-1);
                w.leaveDate = dbDateTime(before.year(), before.month(), before.day());
                d.works = false;
            }
            if (years > 0 && i < 270 && i % 23 == 11) {
                // Some leave over the years: their last month is before `to`.
                d.to = months * (1 + i % 5) / 6;
                const QDate left = monthDate(d.to).addDays(-1);
                w.leaveDate = dbDateTime(left.year(), left.month(), left.day());
            }
            // Black-listed: marked bad with a remark and given no attendance.
            if (i == 101) {
                w.bad = true;
                w.remark = texts(std::string("多次無故缺勤"));
                d.works = false;
            }
            d.ref = wc.insert(w);
            // Most of the daily-paid employees are casual (Industry Scheme);
            // every fifth and the apprentices are regular members of the
            // master trust. The self-employed are nobody's members.
            if (d.category != 0) {
                const bool casual = d.category == 1 && i % 5 != 0;
                const QString account = QString::fromLatin1(casual ? "IS" : "MT") +
                                        QString::fromStdString(digitsText(880000 + i, 8));
                // The scheme membership begins on his entry date.
                setWorkerScheme(db, d.ref,
                                {QDate(enter.year(), enter.month(), enter.day()),
                                 casual ? MpfScheme::casual : MpfScheme::regular, account,
                                 casual ? QStringLiteral("建造業行業計劃") : QStringLiteral("集成信託計劃")});
            }
            workers.push_back(d);
            texts.clear();
        }
        sum.workers = int(workers.size());
    }

    void subcontractWorkers()
    {
        queltCursor<SourceWorker> sc(&db, dbCursorForUpdate);
        for (int i = 0; i < 15; i++) {
            SourceWorker s;
            s.hkid = texts(newHkid());
            s.name = texts(newName());
            s.address = texts(std::string(districts[rng.below(20)]) + rng.pick(streets) +
                              std::to_string(rng.between(1, 200)) + "號");
            s.bad = false;
            s.tel = texts(phone('3'));
            s.mobile = texts(phone('9'));
            std::string men;
            // Lists 0..3 men, one name-and-HKID line each; their HKIDs come from the same set, so
            // they never repeat another's.
            for (int k = rng.between(0, 3); k > 0; k--)
                men += newName() + " " + newHkid() + "\n";
            s.employee = texts(men);
            s.salaryDate = dbDateTime(0);
            s.remark = texts(std::string(i % 5 == 0 ? "只接外牆工程" : ""));
            sourceWorkers.push_back(sc.insert(s));
            texts.clear();
        }
        sum.sourceWorkers = int(sourceWorkers.size());
    }

    // One month of the work sheet, as the clerk marks it: whole and half
    // days, overtime on some worked days, paid leave while the balance
    // lasts, injury and sick leave, Sundays mostly off.
    void attendance(int year, int month)
    {
        queltCursor<Work> wc(&db, dbCursorForUpdate);
        const int days = QDate(year, month, 1).daysInMonth();
        for (DemoWorker& d : workers) {
            // Inside this method month is the calendar-month parameter and hides the member;
            // working and activeSite still read the member month index.
            if (!working(d))
                continue;
            // Example: a worker who joined in 2015 with his anniversary in March has his balance
            // set to 12 in March 2020, whatever remained.
            if (years > 0 && month == d.anniversary && year > d.joinedYear) {
                // A year more of service: the next year's leave, as the
                // start-up renewal gives it (no carry-over).
                const int service = year - d.joinedYear;
                d.holiday = 7 + std::min(service, 8);
            }
            const dbReference<Place> home = activeSite(d.home);
            // The second site lies seven window places on, wrapping at twenty.
            const dbReference<Place> other = activeSite((d.home + 7) % 20);
            for (int day = 1; day <= days; day++) {
                const QDate date(year, month, day);
                // Sundays are worked on 8 in 100 of them.
                if (date.dayOfWeek() == 7 && !rng.chance(8))
                    continue;
                // r chooses the kind of day. Values 95..99 fall through every branch and keep
                // oneDay, so whole days take 75 of 100 values. When the balance is too low for a
                // leave kind, its values pass down the chain to the next kinds.
                const int r = rng.below(100);
                DayEntry entry = DayEntry::oneDay;
                if (r < 70)
                    entry = DayEntry::oneDay;
                else if (r < 78)
                    entry = DayEntry::halfDay;
                else if (r < 81 && d.holiday >= 1)
                    entry = DayEntry::oneDayRest;
                else if (r < 83 && d.holiday >= 0.5)
                    entry = DayEntry::halfDayRest;
                else if (r < 84)
                    entry = DayEntry::oneDayHurt;
                else if (r < 87)
                    entry = DayEntry::oneDayIll;
                else if (r < 95)
                    continue;  // absent
                const double code = dayCode(entry, 0);
                if (code < 0 && entry != DayEntry::oneDayHurt)
                    d.holiday += code;  // paid leave comes off the balance
                Work w;
                w.transDate = dbDateTime(year, month, day);
                w.period = float(code);
                // Three in ten half days are marked at the second site.
                w.place = entry == DayEntry::halfDay && rng.chance(30) ? other : home;
                w.worker = d.ref;
                w.amount = 0;
                wc.insert(w);
                sum.attendance++;
                if (entry == DayEntry::oneDay && rng.chance(8)) {
                    // 2 or 3 hours at time and a half: hours x rate / 8.
                    w.period = float(dayCode(DayEntry::ot, rng.between(2, 3) * 1.5 / 8));
                    wc.insert(w);
                    sum.attendance++;
                }
            }
        }
        // Writes back every worker's balance, those not at work included, so the stored value
        // matches d.holiday; a record that is not found is skipped.
        queltCursor<Worker> balances(&db, dbCursorForUpdate);
        for (const DemoWorker& d : workers) {
            if (!balances.find(d.ref))
                continue;
            balances->holiday = float(d.holiday);
            balances.update();
        }
    }

    // A time on the hour, 10:00 unless given.
    QDateTime at(int year, int month, int day, int hour = 10) const
    {
        return QDateTime(QDate(year, month, day), QTime(hour, 0));
    }

    void advancesAndCharges(int year, int month)
    {
        for (const DemoWorker& d : workers) {
            if (!working(d))
                continue;
            // A quarter of those at work get an advance of 500..3000 in steps of 100, charged to
            // their home site.
            if (rng.chance(25)) {
                addAdvance(db, d.ref, activeSite(d.home), at(year, month, rng.between(3, 26)),
                           QString::fromUtf8(rng.pick(advanceTexts)), rng.between(5, 30) * 100);
                sum.advances++;
            }
            if (rng.chance(8)) {
                // chargeTypes is never empty here, because companiesAndCharges inserted two types
                // before collecting them.
                addCharge(db, d.ref, chargeTypes[size_t(rng.below(int(chargeTypes.size())))],
                          at(year, month, rng.between(3, 26)));
                sum.charges++;
            }
        }
    }

    // Jobs given out early in the month, completed in parts through it; a
    // few left open at the end of the demo.
    void outsourcedJobs(int year, int month, bool last)
    {
        const int days = QDate(year, month, 1).daysInMonth();
        for (size_t i = 0; i < sourceWorkers.size(); i++) {
            const dbReference<SourceWorker> sw = sourceWorkers[i];
            for (int k = rng.between(1, 2); k > 0; k--) {
                JobEntry job;
                // Jobs are given out on days 1..5 at 9:00.
                job.at = at(year, month, rng.between(1, 5), 9);
                job.place = activeSite(rng.below(20));
                job.description = QString::fromUtf8(rng.pick(jobs));
                job.unitCost = rng.between(7, 24) * 5;
                // Unit cost runs 35..120 and quantity 50..400, both in fives.
                job.total = rng.between(10, 80) * 5;
                const dbReference<OutSource> ref = insertJob(db, sw, job);
                sum.jobs++;
                // Example: a total of 75 completes 37 at mid-month and the other 38 on the month's
                // last day.
                const double half = std::floor(job.total / 2);
                completeJob(db, ref, half, at(year, month, rng.between(12, 18), 16));
                sum.completedJobs++;
                // The chance is drawn only in the last month, since the || short-circuits, so
                // earlier months' draws are unaffected; in that month about half the jobs stay
                // open.
                if (!last || rng.chance(50)) {
                    completeJob(db, ref, job.total - half, at(year, month, days, 15));
                    sum.completedJobs++;
                }
            }
            if (rng.chance(30)) {
                addSourceAdvance(db, sw, activeSite(rng.below(20)), at(year, month, rng.between(5, 20)),
                                 QString::fromUtf8(advanceTexts[0]), rng.between(10, 50) * 100);
                sum.sourceAdvances++;
            }
            if (rng.chance(10)) {
                addSourceCharge(db, sw, chargeTypes[size_t(rng.below(int(chargeTypes.size())))],
                                at(year, month, rng.between(5, 20)));
                sum.sourceCharges++;
            }
        }
    }

    // Pays every row of a period as the clerk does with 個別出糧: the
    // program's calculation, then its payment of each row.
    void payPeriod(int year, int month, PayPart part, int chequeDay)
    {
        SalaryRequest request;
        request.year = year;
        request.month = month;
        request.part = part;
        request.divisor = dayDivisorFor(year, month);
        const SalaryResult result = calculateSalary(db, request);
        // The calculation is committed before any row is paid.
        db.commit();
        // The loop below never pays the last row, so fewer than two rows leave nothing to pay.
        if (result.rows.size() < 2)
            return;
        // The first half is paid on chequeDay of the same month; other parts are paid on chequeDay
        // of the next month, so 5 gives the 1st plus 4 days, the 5th.
        const QDate chequeDate = part == PayPart::firstHalf
                                     ? QDate(year, month, chequeDay)
                                     : QDate(year, month, 1).addMonths(1).addDays(chequeDay - 1);
        for (size_t i = 0; i + 1 < result.rows.size(); i++) {
            const QStringList& row = result.rows[i];
            // A days value that is missing or not a number counts as 0 and is skipped as well.
            if (parseNumber(row[colDays]).value_or(0) <= 0)
                continue;  // sick leave only: nothing to pay
            PayRecordInput record;
            record.company = companies[0];
            record.chequeDate = QDateTime(chequeDate, QTime(0, 0));
            // Each paid row gets its own cheque number from the running counter.
            record.chequeNo = QString::fromStdString("HS" + std::to_string(cheque++));
            const QString refused = payWorker(db, request, row, record);
            // A refusal aborts the whole fill with an exception.
            if (!refused.isEmpty())
                throw std::runtime_error("the demo's payment was refused: " + refused.toStdString());
            sum.payRecords++;
        }
    }

    void settleSubcontract(int year, int month)
    {
        const SettlementMonth m = settlementMonth(year, month);
        const Settlement s = calculateSettlement(db, m);
        db.commit();
        std::vector<dbReference<SourceWorker>> paid;
        for (const SettlementRow& row : s.rows)
            paid.push_back(row.worker);
        if (paid.empty())
            return;
        const QString failed = paySettlement(db, m, paid);
        if (!failed.isEmpty())
            throw std::runtime_error("the demo's subcontract settlement failed: " + failed.toStdString());
        sum.paidSourceWorkers += int(paid.size());
    }
};

}  // namespace

std::string hkidWithCheckDigit(const std::string& letters, int digits)
{
    // Weights 9 .. 2 over two letter places and six digits; a single letter
    // leaves the first place blank, which counts 36 (A is 10 .. Z 35).
    const std::string six = digitsText(digits, 6);
    // Example: A and 123456 give " A123456": 36·9 + 10·8 + 1·7 + 2·6 + 3·5 + 4·4 + 5·3 + 6·2 =
    // 481, 481 % 11 = 8, and the check is (11 − 8) % 11 = 3, giving A123456(3).
    const std::string padded = (letters.size() == 1 ? " " : "") + letters + six;
    int sum = 0;
    for (size_t i = 0; i < padded.size(); i++) {
        const char c = padded[i];
        const int value = c == ' ' ? 36 : (c >= 'A' && c <= 'Z') ? c - 'A' + 10 : c - '0';
        sum += value * int(9 - i);
    }
    // A remainder of 0 gives check 0, and a remainder of 1 gives 10, written as A.
    const int check = (11 - sum % 11) % 11;
    return letters + six + "(" + (check == 10 ? std::string("A") : std::to_string(check)) + ")";
}

DemoSummary fillDemoData(queltDatabase& db, int years, const std::function<void(int, int)>& progress)
{
    Demo demo(db, years);
    demo.companiesAndCharges();
    demo.sitesAndIncome();
    demo.ownWorkers();
    demo.subcontractWorkers();
    // The setup records are committed before the month loop begins.
    db.commit();
    for (int k = 0; k < demo.months; k++) {
        const QDate m = demo.monthDate(k);
        const bool last = k == demo.months - 1;
        // Sets the member index that windowStart, activeSite and working read for this month.
        demo.month = k;
        demo.attendance(m.year(), m.month());
        demo.advancesAndCharges(m.year(), m.month());
        demo.outsourcedJobs(m.year(), m.month(), last);
        // Site income in the years' demo is written month by month; the three-month demo wrote its
        // income during setup.
        if (years > 0)
            demo.monthIncome(m.year(), m.month());
        // One commit for the month's records; each payment commits itself.
        db.commit();
        demo.payPeriod(m.year(), m.month(), PayPart::firstHalf, 20);
        // In the last month only the first half is paid; the second half, the whole-month part and
        // the subcontract settlement are not run for it.
        if (!last) {
            demo.payPeriod(m.year(), m.month(), PayPart::secondHalf, 5);
            demo.payPeriod(m.year(), m.month(), PayPart::wholeMonth, 5);
            demo.settleSubcontract(m.year(), m.month());
        }
        // progress is optional; when set, it receives the months done and the total after each
        // month.
        if (progress)
            progress(k + 1, demo.months);
    }
    db.commit();
    return demo.sum;
}

std::string demoSummaryText(const DemoSummary& s)
{
    const struct {
        const char* what;
        int count;
    } lines[] = {
        {"companies", s.companies},
        {"sites", s.sites},
        {"site income records", s.incomes},
        {"workers", s.workers},
        {"subcontract workers", s.sourceWorkers},
        {"charge types", s.chargeTypes},
        {"attendance records", s.attendance},
        {"advances", s.advances},
        {"charges", s.charges},
        {"outsourced jobs", s.jobs},
        {"completed parts of jobs", s.completedJobs},
        {"subcontract advances", s.sourceAdvances},
        {"subcontract charges", s.sourceCharges},
        {"pay records", s.payRecords},
        {"subcontract payments", s.paidSourceWorkers},
    };
    std::string text;
    for (const auto& l : lines)
        text += std::string(l.what) + ": " + std::to_string(l.count) + "\n";
    return text;
}

std::vector<std::string> demoTexts()
{
    // Holds every entry of the fixed tables in table order; texts written inline, such as the two
    // charge descriptions and the remarks, are not included.
    std::vector<std::string> texts;
    // The generic lambda takes any of the tables, each of a different size.
    auto add = [&](const auto& list) { texts.insert(texts.end(), std::begin(list), std::end(list)); };
    add(surnames);
    add(givenFirst);
    add(givenSecond);
    add(districts);
    add(siteKinds);
    add(builders);
    add(streets);
    add(jobs);
    add(advanceTexts);
    add(companyNames);
    return texts;
}
