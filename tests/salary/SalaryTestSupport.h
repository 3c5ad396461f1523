// What the salary tests share: a database with the worked example's
// brackets, a site, a company, a charge type, and compact writers of
// attendance, advances, charges and pay records.
#pragma once

#include "WorkerTestSupport.h"

#include "salaryStore.h"

// Lets googletest print a QString in failure messages as quoted UTF-8 text instead of its raw
// representation.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// SetUp puts the contribution brackets, two sites, one company and a charge type of 5.00 in place
// and commits them, so each test starts from the same stored state. The writer helpers below all
// delegate to `texts`, filling in siteA, the company or the charge type wherever a test leaves
// them out.
class SalaryDatabase : public WorkerDatabase {
protected:
    const char* fileName() const override { return "salary.mem"; }
    void SetUp() override
    {
        WorkerDatabase::SetUp();
        // Nothing below 100, five percent up to 900, a fixed 45 above that; a wage of 187.50
        // therefore contributes 9.375.
        setBrackets(100, 0, 900, 5, 45);
        siteA = place("荃灣廣場");
        siteB = place("沙田第一城");
        company = addCompany("大明工程有限公司");
        fine = chargeType("遲到", 5);
        db.commit();
    }
    // Updates the first Setting row found when one exists and otherwise inserts one, so a second
    // call replaces the brackets instead of adding another row.
    void setBrackets(float below, float belowPct, float between, float betweenPct, float more)
    {
        queltCursor<Setting> settings(&db, dbCursorForUpdate);
        if (settings.select() > 0) {
            settings->belowAmount = below;
            settings->belowPercent = belowPct;
            settings->betweenAmount = between;
            settings->betweenPercent = betweenPct;
            settings->moreValue = more;
            settings.update();
            return;
        }
        Setting s;
        s.belowAmount = below;
        s.belowPercent = belowPct;
        s.betweenAmount = between;
        s.betweenPercent = betweenPct;
        s.moreValue = more;
        settings.insert(s);
    }
    dbReference<Place> place(const char* name) { return texts.place({.name = name}); }
    dbReference<Company> addCompany(const char* name) { return texts.company(name); }
    dbReference<Punishment> chargeType(const char* what, float amount) { return texts.chargeType(what, amount); }
    // Attendance of `period` days on the given date; a null site falls back to siteA, and the
    // amount defaults to 0.
    dbReference<Work> work(dbReference<Worker> w, int y, int m, int d, float period,
                           dbReference<Place> at = {}, float amount = 0)
    {
        return texts.work(w, at.isNull() ? siteA : at, dbDateTime(y, m, d), period, amount);
    }
    dbReference<PrePayment> advance(dbReference<Worker> w, dbDateTime when, float amount, bool settled = false)
    {
        return texts.advance<PrePayment>(w, siteA, when, amount, settled);
    }
    dbReference<Punish> charge(dbReference<Worker> w, dbDateTime when, bool settled = false)
    {
        return texts.charge<Punish>(w, fine, when, settled);
    }
    // Pay record for `company` dated the 1st and the 16th of the given month.
    void payRecord(dbReference<Worker> w, int y, int m, float amount, float mpf)
    {
        texts.pay(w, company, dbDateTime(y, m, 1), dbDateTime(y, m, 16), amount, mpf);
    }
    // The row of `w` in `rows`, or none.
    static const QStringList* rowOf(const std::vector<QStringList>& rows, dbReference<Worker> w)
    {
        // Compares the id column with the worker's object id written as a decimal number.
        for (const QStringList& r : rows)
            if (r[colId] == QString::number(static_cast<qint64>(w.getOid())))
                return &r;
        return nullptr;
    }
    // Pay record input for the fixture's company at 10:30 on 16 March 2024, with a remark and a
    // cheque number.
    PayRecordInput payInput() const
    {
        return {company, QDateTime(QDate(2024, 3, 16), QTime(10, 30)), QStringLiteral("三月上期"),
                QStringLiteral("CHQ001")};
    }

    // Bound to db; the sites, company and charge type below are filled from it in SetUp.
    WorkerWriter texts{db};
    dbReference<Place> siteA, siteB;
    dbReference<Company> company;
    dbReference<Punishment> fine;
};
