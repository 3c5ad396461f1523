/*
 * Builds the expiry warning list by walking every Worker record: a worker with a leave date is
 * skipped, and each held card that has a valid expiry no more than the warning days away becomes a
 * row. The rows are then put in order, fewest days left first. cardAlertTitles and cardAlertCells
 * give the column titles and one row's texts in the same order, so the cells line up under the
 * titles.
 */
#include "cardAlert.h"

#include <algorithm>

#include "queltCursor.h"
#include "workerQuery.h"

std::vector<CardAlertRow> cardAlerts(dbDatabase& db, const QDate& today, int days)
{
    std::vector<CardAlertRow> rows;
    if (days <= 0)
        return rows;
    queltCursor<Worker> workers(&db);
    if (workers.select() > 0) {
        do {
            const Worker& w = *workers.get();
            // A worker who has left carries his cards away.
            if (!w.leaveDate.isEmpty())
                continue;
            for (const HeldCard& c : heldCards(w)) {
                if (!c.expiry.isValid())
                    continue;
                const int left = daysLeft(c.expiry, today);
                // With 30 warning days, 30 days left is listed and 31 is not; an expired card, at
                // -5, is listed.
                if (left > days)
                    continue;
                rows.push_back({workers.getOid(), storedText(w.hkid), storedText(w.name), c.card, c.number, c.expiry,
                                left});
            }
        } while (workers.next());
    }
    // Equal days left are ordered by identity card.
    std::stable_sort(rows.begin(), rows.end(), [](const CardAlertRow& a, const CardAlertRow& b) {
        return a.daysLeft != b.daysLeft ? a.daysLeft < b.daysLeft : a.hkid < b.hkid;
    });
    return rows;
}

const QStringList& cardAlertTitles()
{
    static const QStringList titles{QStringLiteral("ID"),       QStringLiteral("身份證號碼"), QStringLiteral("姓名"),
                                    QStringLiteral("證件"),     QStringLiteral("證件號碼"),   QStringLiteral("屆滿日期"),
                                    QStringLiteral("剩餘日數")};
    return titles;
}

QStringList cardAlertCells(const CardAlertRow& row)
{
    return {QString::number(static_cast<qint64>(row.worker)), row.hkid, row.name, row.card, row.number,
            row.expiry.toString(QStringLiteral("dd/MM/yyyy")), QString::number(row.daysLeft)};
}
