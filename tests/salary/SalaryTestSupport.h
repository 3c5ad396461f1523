// What the salary tests share: a database with the worked example's
// brackets, a site, a company, a charge type, and compact writers of
// attendance, advances, charges and pay records.
#pragma once

#include "WorkerTestSupport.h"

#include "salaryStore.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class SalaryDatabase : public WorkerDatabase {
protected:
    const char* fileName() const override { return "salary.mem"; }
    void SetUp() override
    {
        WorkerDatabase::SetUp();
        setBrackets(100, 0, 900, 5, 45);
        siteA = place("荃灣廣場");
        siteB = place("沙田第一城");
        company = addCompany("大明工程有限公司");
        fine = chargeType("遲到", 5);
        db.commit();
    }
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
    dbReference<Place> place(const char* name)
    {
        Place p;
        p.name = texts.big5(name);
        p.builder = p.worker = p.manager = texts.big5("");
        return queltCursor<Place>(&db, dbCursorForUpdate).insert(p);
    }
    dbReference<Company> addCompany(const char* name)
    {
        Company c;
        c.name = texts.big5(name);
        return queltCursor<Company>(&db, dbCursorForUpdate).insert(c);
    }
    dbReference<Punishment> chargeType(const char* what, float amount)
    {
        Punishment p;
        p.description = texts.big5(what);
        p.amount = amount;
        return queltCursor<Punishment>(&db, dbCursorForUpdate).insert(p);
    }
    dbReference<Work> work(dbReference<Worker> w, int y, int m, int d, float period,
                           dbReference<Place> at = {}, float amount = 0)
    {
        Work r;
        r.transDate = dbDateTime(y, m, d);
        r.period = period;
        r.place = at.isNull() ? siteA : at;
        r.worker = w;
        r.amount = amount;
        return queltCursor<Work>(&db, dbCursorForUpdate).insert(r);
    }
    dbReference<PrePayment> advance(dbReference<Worker> w, dbDateTime when, float amount, bool settled = false)
    {
        PrePayment a;
        a.transDate = when;
        a.description = texts.big5("借糧");
        a.amount = amount;
        a.worker = w;
        a.place = siteA;
        a.settle = settled;
        return queltCursor<PrePayment>(&db, dbCursorForUpdate).insert(a);
    }
    dbReference<Punish> charge(dbReference<Worker> w, dbDateTime when, bool settled = false)
    {
        Punish c;
        c.transDate = when;
        c.worker = w;
        c.punishment = fine;
        c.settle = settled;
        return queltCursor<Punish>(&db, dbCursorForUpdate).insert(c);
    }
    void payRecord(dbReference<Worker> w, int y, int m, float amount, float mpf)
    {
        WorkSalary s;
        s.salaryDate = dbDateTime(y, m, 1);
        s.transDate = dbDateTime(y, m, 16);
        s.worker = w;
        s.company = company;
        s.amount = amount;
        s.mpf = mpf;
        s.remark = s.chequeNo = texts.big5("");
        queltCursor<WorkSalary>(&db, dbCursorForUpdate).insert(s);
    }
    // The row of `w` in `rows`, or none.
    static const QStringList* rowOf(const std::vector<QStringList>& rows, dbReference<Worker> w)
    {
        for (const QStringList& r : rows)
            if (r[colId] == QString::number(static_cast<qint64>(w.getOid())))
                return &r;
        return nullptr;
    }
    PayRecordInput payInput() const
    {
        return {company, QDateTime(QDate(2024, 3, 16), QTime(10, 30)), QStringLiteral("三月上期"),
                QStringLiteral("CHQ001")};
    }

    WorkerWriter texts{db};
    dbReference<Place> siteA, siteB;
    dbReference<Company> company;
    dbReference<Punishment> fine;
};
