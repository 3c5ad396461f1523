// What the staff report tests share: a worker database with compact writers
// of a worker's dates, his attendance, injuries and adjustments.
#pragma once

#include <functional>

#include "WorkerTestSupport.h"

#include "staffRules.h"

// Gives the staff tests a worker database fixture, with helpers that store a worker with an
// employment date and then attendance, injuries and salary adjustments for him. The helpers write
// through update cursors and never commit, so each test commits for itself. PrintTo lets
// googletest show a QString as its text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A local moment.
inline dbDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return dbDateTime(y, m, d, h, mi, s); }

class StaffDatabase : public WorkerDatabase {
protected:
    const char* fileName() const override { return "staff.mem"; }

    // A daily-paid worker employed continuously since `employ`.
    dbReference<Worker> worker(const char* hkid, const char* name, const dbDateTime& employ, int category = 1)
    {
        const dbReference<Worker> ref = writer.add({.hkid = hkid, .name = name, .category = category});
        // The employment date is written by a second update through change() after the worker is
        // added.
        change(ref, [&](Worker& w) { w.employDate = employ; });
        return ref;
    }
    void change(dbReference<Worker> ref, const std::function<void(Worker&)>& edit)
    {
        queltCursor<Worker> workers(&db, dbCursorForUpdate);
        // ASSERT returns from this void function when the reference is not found, so edit never
        // runs on a null record.
        ASSERT_NE(workers.find(ref), nullptr);
        edit(*workers.get());
        workers.update();
    }
    dbReference<Work> work(dbReference<Worker> w, const dbDateTime& when, float period, float amount = 0)
    {
        return writer.work(w, {}, when, period, amount);
    }
    dbReference<Hurt> hurt(dbReference<Worker> w, const dbDateTime& from, const dbDateTime& to, float company,
                           float insurance, const char* description)
    {
        Hurt h;
        h.worker = w;
        h.fromDate = from;
        h.toDate = to;
        h.companyAmount = company;
        h.insuranceAmount = insurance;
        h.description = writer.big5(description);
        // A temporary update cursor inserts the injury and returns its reference.
        return queltCursor<Hurt>(&db, dbCursorForUpdate).insert(h);
    }
    dbReference<Adjust> adjust(dbReference<Worker> w, const dbDateTime& when, float salary)
    {
        Adjust a;
        a.worker = w;
        a.adjustDate = when;
        a.salary = salary;
        return queltCursor<Adjust>(&db, dbCursorForUpdate).insert(a);
    }

    // Declared in the derived fixture, so it is built after the base and the db it binds to
    // already exists.
    WorkerWriter writer{db};
};
