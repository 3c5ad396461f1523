// The store's headers before Qt's (their METHOD macro).
#include "queltDatabase.h"
#include "staffRules.h"

#include "staffReports.h"

#include <QDate>

#include "commonDialogs.h"
#include "officeDate.h"

namespace {

// Asks a date question with `defaultDay` as its text. The answer's text
// (for titles) and its day; nothing when cancelled. A text that is not a
// date is taken as today.
std::optional<std::pair<QString, QDate>> askDate(const QString& prompt, const QDate& defaultDay, QWidget* owner)
{
    QString text = officeDateText(defaultDay);
    if (!inputString(prompt, text, owner, false))
        return std::nullopt;
    return std::make_pair(text, readAskedDate(text, QDate::currentDate()));
}

bool discontinueReport(QWidget* owner, queltDatabase& db, ReportTable& table)
{
    const dbDateTime suggested = discontinueDefaultDate(dbDateTime::now());
    const auto answer = askDate(QStringLiteral("請輸入查詢日期 (必須是星期六):"),
                                QDate(suggested.year(), suggested.month(), suggested.day()), owner);
    if (!answer)
        return false;
    const dbDateTime query = dayEnd(answer->second);
    if (query.dayOfWeek() != 7) {
        showMessage(QStringLiteral("輸入日期必須是星期六."), owner);
        return false;
    }
    // Titled by what it is and the week asked for: keeping the previous
    // report's title would print a site or worker title over this list.
    table = discontinueTable(discontinueRows(db, query));
    table.title = answer->first + QStringLiteral("非連續表");
    return true;
}

bool holidayReport(QWidget* owner, queltDatabase& db, ReportTable& table)
{
    const auto answer = askDate(QStringLiteral("請輸入查詢日期 (工人在這日期假期到期):"),
                                QDate::currentDate().addDays(30), owner);
    if (!answer)
        return false;
    table = holidayTable(holidayRows(db, dayStart(answer->second)), answer->first);
    return true;
}

bool noAdjustReport(QWidget* owner, queltDatabase& db, ReportTable& table)
{
    const auto answer = askDate(QStringLiteral("請輸入查詢日期 (工人在這日期前未調整過):"),
                                QDate::currentDate().addDays(-365), owner);
    if (!answer)
        return false;
    table = noAdjustTable(noAdjustRows(db, dayStart(answer->second)), answer->first);
    return true;
}

}  // namespace

bool runStaffReport(StaffReport which, QWidget* owner, queltDatabase& db, const dbDateTime& from,
                    const dbDateTime& to, ReportTable& table)
{
    switch (which) {
    case StaffReport::discontinue:
        return discontinueReport(owner, db, table);
    case StaffReport::holiday:
        return holidayReport(owner, db, table);
    case StaffReport::adjust:
        table = adjustTable(adjustRows(db, from, to), from, to);
        return true;
    case StaffReport::noAdjust:
        return noAdjustReport(owner, db, table);
    case StaffReport::hurt:
        table = hurtTable(hurtRows(db, from, to), from, to);
        return true;
    }
    return false;
}
