// What the extras tests share: the salary tests' database with the frame's
// tables registered too (the card warning's setting lives there).
#pragma once

#include "OwnerCompany.h"
#include "SalaryTestSupport.h"

class ExtrasDatabase : public SalaryDatabase {
protected:
    const char* fileName() const override { return "extras.mem"; }
    void SetUp() override
    {
        frameTables();
        SalaryDatabase::SetUp();
    }
    // The pay records of the store, in store order.
    std::vector<oid_t> payRecordIds()
    {
        std::vector<oid_t> ids;
        queltCursor<WorkSalary> pays(&db);
        if (pays.select() > 0) {
            do
                ids.push_back(pays.getOid());
            while (pays.next());
        }
        return ids;
    }
    // Calculates the period and pays every worker row of it.
    void payAll(int month, PayPart part)
    {
        const SalaryRequest request{2024, month, part, 26, {}};
        SalaryResult r = calculateSalary(db, request);
        db.commit();
        ASSERT_FALSE(r.noData);
        for (size_t i = 0; i + 1 < r.rows.size(); ++i)
            ASSERT_EQ(payWorker(db, request, r.rows[i], payInput()), QString());
    }
    // A pay record and the paid attendance behind it, written directly.
    void paidMonth(dbReference<Worker> w, int month, std::initializer_list<std::pair<int, float>> dayShares,
                   float net, float mpf)
    {
        for (const auto& [day, share] : dayShares)
            work(w, 2024, month, day, 1, siteA, share);
        payRecord(w, 2024, month, net, mpf);
    }
};
