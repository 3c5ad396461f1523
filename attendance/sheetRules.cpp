/*
 * Decides what a click on the work sheet does, and formats what each day and label shows. planDay
 * works only from the day's records, its marks and the leave balance. It returns a DayPlan for the
 * window to carry out, and the window plans again with confirmed set after a yes to the
 * second-site question. dayCode gives each button's stored value, and dayColours and dayCodeName
 * read those same values back from a day's text, so all three must agree on 1, 0.5, -1, -0.5, -0.8
 * and 0. The layout helpers place days on a Sunday-first calendar.
 */
#include "sheetRules.h"

#include <algorithm>
#include <cmath>

#include <QDate>

#include "numberText.h"
#include "workerRemoval.h"

double dayCode(DayEntry entry, double otDays)
{
    switch (entry) {
    case DayEntry::rest:
        return 0;
    case DayEntry::halfDay:
        return 0.5;
    case DayEntry::oneDay:
        return 1;
    case DayEntry::halfDayRest:
        return -0.5;
    case DayEntry::oneDayRest:
        return -1;
    case DayEntry::oneDayHurt:
        return -0.8;
    case DayEntry::oneDayIll:
        return 0;
    // Overtime stores the overtime box's number itself as the code, so the day shows that
    // fraction.
    case DayEntry::ot:
        return otDays;
    case DayEntry::holiday:
    case DayEntry::certificate:
        return 0;  // marks, not day codes
    }
    // Only a value outside the listed entries falls through to here.
    return 0;
}

QString sheetText::secondSite(const QString& workerName, const QString& placeName)
{
    return QStringLiteral("工人'") + workerName + QStringLiteral("'已在") + placeName +
           QStringLiteral("工作過. 繼續加入嗎");
}

namespace {

bool isPaid(const DayRecord& r) { return !amountsEqual(r.amount, 0); }
// A code of 0 or below is leave: paid leave, half paid leave, injury or sick.
bool isLeave(const DayRecord& r) { return r.period <= 0; }
// What clearing a record gives back to the leave balance: the one rule of
// the worker register's removal.
double leaveBack(const DayRecord& r)
{
    // Builds a Work record so that leaveDaysBack, the register's own rule, decides what comes
    // back; only period and amount are filled.
    Work w;
    w.period = static_cast<float>(r.period);
    w.amount = static_cast<float>(r.amount);
    return leaveDaysBack(w);
}

// A sick day is one whose code is 0 within the cent tolerance.
bool isSick(const DayRecord& r) { return amountsEqual(r.period, 0); }

}  // namespace

DayPlan planDay(const std::vector<DayRecord>& records, DayEntry entry, double otDays, double holiday,
                const QString& workerName, bool confirmed, const DayMarks& marks)
{
    DayPlan plan;
    // Starts from the current balance, so every plan that leaves the balance alone still reports
    // it.
    plan.holidayAfter = holiday;
    const auto refuse = [&plan](const QString& why) {
        plan.action = DayAction::refuse;
        plan.message = why;
        return plan;
    };
    // A paid holiday mark refuses every entry, rest included. An unpaid mark still lets rest clear
    // the day.
    if (marks.holiday && marks.holidayPaid)
        return refuse(sheetText::paid);
    if (marks.holiday && entry != DayEntry::rest)
        return refuse(sheetText::leaveBlocks);
    // A statutory holiday can be marked only on an empty day that is on the year's statutory list.
    if (entry == DayEntry::holiday) {
        if (!marks.statutory)
            return refuse(sheetText::notHoliday);
        if (!records.empty())
            return refuse(sheetText::holidayBlocked);
        plan.action = DayAction::markHoliday;
        return plan;
    }
    if (entry == DayEntry::certificate) {
        // The first sick record in store order decides, and the certificate is refused when that
        // record is paid.
        const auto sick = std::find_if(records.begin(), records.end(), isSick);
        if (sick == records.end())
            return refuse(sheetText::noSickDay);
        if (isPaid(*sick))
            return refuse(sheetText::paid);
        plan.action = DayAction::toggleCertificate;
        return plan;
    }
    if (records.empty() && marks.holiday) {
        plan.action = DayAction::clearDay;  // rest on a marked holiday
        return plan;
    }
    // Checked before the existing records, so a bad overtime is refused even on a day that would
    // otherwise raise the second-site question.
    if (entry == DayEntry::ot && !(otDays > 0)) {
        // An overtime of 0 or below would be written as sick or paid leave
        // without touching the balance.
        plan.action = DayAction::refuse;
        plan.message = sheetText::badOvertime;
        return plan;
    }
    // Without confirmation, every record of the day is checked: any paid record refuses the click,
    // and any leave record refuses every entry except rest. Once confirmed, these checks are
    // skipped and the new record is inserted next to the existing ones.
    if (!records.empty() && !confirmed) {
        for (const DayRecord& r : records) {
            if (isPaid(r)) {
                plan.action = DayAction::refuse;
                plan.message = sheetText::paid;
                return plan;
            }
            if (entry != DayEntry::rest && isLeave(r)) {
                plan.action = DayAction::refuse;
                plan.message = sheetText::leaveBlocks;
                return plan;
            }
        }
        if (entry == DayEntry::rest) {
            // The balance becomes holiday plus the sum of leaveBack over the day's records.
            // holidayChanged is set only when that sum is not 0.
            double back = 0;
            for (const DayRecord& r : records)
                back += leaveBack(r);
            plan.action = DayAction::clearDay;
            plan.holidayAfter = holiday + back;
            plan.holidayChanged = back != 0;
            return plan;
        }
        plan.action = DayAction::askSecondSite;
        // The question names the site of the last record in store order.
        plan.question = sheetText::secondSite(workerName, records.back().placeName);
        return plan;
    }
    if (entry == DayEntry::rest)
        return plan;  // nothing to clear
    plan.code = dayCode(entry, otDays);
    if (entry == DayEntry::halfDayRest || entry == DayEntry::oneDayRest) {
        // Leave codes are negative, so adding one takes from the balance. With 0.5 left, a full
        // day off gives -0.5 and is refused; with 1 left it gives 0 and is allowed.
        const double after = holiday + plan.code;
        if (after < 0) {
            plan.action = DayAction::refuse;
            plan.message = sheetText::noLeave;
            return plan;
        }
        plan.holidayAfter = after;
        plan.holidayChanged = true;
    }
    plan.action = DayAction::insert;
    return plan;
}

int daysInMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

void dayCell(int year, int month, int day, int& col, int& row)
{
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday), and mod 7 turns Sunday into 0. For a month
    // that starts on a Wednesday the offset is 3, so day 1 falls in column 3 of row 1 and day 5 in
    // column 0 of row 2.
    const int offset = QDate(year, month, 1).dayOfWeek() % 7;  // Sunday 0
    col = (offset + day - 1) % 7;
    // Rows start at 1 because row 0 is the title row. A 31-day month that starts on a Saturday
    // (offset 6) reaches row 6, since 36 / 7 + 1 = 6.
    row = (offset + day - 1) / 7 + 1;
}

MonthLayout monthLayout(int year, int month)
{
    // Value-initialised, so every cell without a day holds 0.
    MonthLayout layout{};
    for (int d = 1, n = daysInMonth(year, month); d <= n; ++d) {
        int col, row;
        dayCell(year, month, d, col, row);
        layout[row][col] = d;
    }
    return layout;
}

QString addToDayValue(const QString& current, double period)
{
    // A day with no records starts from the period itself.
    if (current.isEmpty())
        return formatNumber(period, 3);
    // The day's sum is carried in its text, as the sheet shows it.
    return formatNumber(parseNumber(current).value_or(0) + period, 3);
}

namespace {

// The value without the certificate's mark.
QString codeOf(const QString& value)
{
    // The mark is cut off the end before parsing, so a certified value reads as its plain code.
    return value.endsWith(sheetText::certificateMark) ? value.chopped(sheetText::certificateMark.size()) : value;
}

}  // namespace

DayColours dayColours(const QString& value)
{
    DayColours c;
    if (value.isEmpty())
        return c;
    c.filled = true;
    // The holiday value is not a number, so it is checked before parsing and gets its own fill.
    if (value == sheetText::holidayValue) {
        c.fill = QColor(0xFF, 0xA0, 0x40);
        return c;
    }
    // A value that cannot be parsed counts as 0 and takes the sick day's fill.
    const double v = parseNumber(codeOf(value)).value_or(0);
    // Codes are matched within the cent tolerance. A value that is none of the six codes, such as
    // overtime or several records summed, takes the last fill.
    if (amountsEqual(v, 0.5))
        c.fill = QColor(0xFF, 0xFF, 0x00);
    else if (amountsEqual(v, 1))
        c.fill = QColor(0x00, 0xFF, 0x00);
    else if (amountsEqual(v, -0.5))
        c.fill = QColor(0xFF, 0x80, 0xFF);
    else if (amountsEqual(v, -1))
        c.fill = QColor(0xFF, 0x00, 0x00);
    else if (amountsEqual(v, -0.8)) {
        c.fill = QColor(0x00, 0x00, 0x00);
        c.text = Qt::white;
    } else if (amountsEqual(v, 0)) {
        c.fill = QColor(0x80, 0x80, 0x80);
        c.text = Qt::white;
    } else
        c.fill = QColor(0x00, 0xFF, 0xFF);
    return c;
}

// Adds the absolute code, so leave counts as days: -1 adds 1 and -0.8 adds 0.8. Day 15 goes to the
// first half and day 16 to the second.
void HalfMonthTotals::add(int day, double period)
{
    (day <= 15 ? first : second) += std::fabs(period);
}

QString prePaymentLabel(double advances) { return QStringLiteral("預先支付金額: ") + formatNumber(advances); }
QString punishmentLabel(double charges) { return QStringLiteral("雜項費用: ") + formatNumber(charges); }
QString firstWorkingDayLabel(const HalfMonthTotals& t)
{
    return QStringLiteral("15日前上班日數: ") + formatNumber(t.first, 3);
}
QString secondWorkingDayLabel(const HalfMonthTotals& t)
{
    return QStringLiteral("16日後上班日數: ") + formatNumber(t.second, 3);
}
QString totalWorkingDayLabel(const HalfMonthTotals& t)
{
    return QStringLiteral("本月上班總日數: ") + formatNumber(t.first + t.second, 3);
}
QString workingDayLabel(int day, const QString& value)
{
    return QString::number(day) + QStringLiteral(" 上班日數: ") + value;
}

const NumberField& advanceAmountField()
{
    static const NumberField f{QStringLiteral("金額"), 0.01, 100000, false, false, true};
    return f;
}

std::optional<double> advanceAmount(const QString& text, QString* why)
{
    return readNumberField(advanceAmountField(), text, why);
}

const NumberField& overtimeDaysField()
{
    static const NumberField f{QStringLiteral("加班日數"), 0, 9, true};
    return f;
}

const NumberField& overtimeHoursField()
{
    static const NumberField f{QStringLiteral("加班小時"), 0, 24};
    return f;
}

const NumberField& overtimeRateField()
{
    static const NumberField f{QStringLiteral("日計比率"), 0, 3};
    return f;
}

QString dayCodeName(const QString& value)
{
    if (value.isEmpty())
        return QString();
    if (value == sheetText::holidayValue)
        return QStringLiteral("法定假日");
    // The certificate name needs both the mark and a code of 0. When the code cannot be parsed,
    // value_or(1) keeps it from matching.
    if (value.endsWith(sheetText::certificateMark) && amountsEqual(parseNumber(codeOf(value)).value_or(1), 0))
        return QStringLiteral("病假(證明)");
    const double v = parseNumber(codeOf(value)).value_or(0);
    if (amountsEqual(v, 0.5))
        return QStringLiteral("半天");
    if (amountsEqual(v, 1))
        return QStringLiteral("一天");
    if (amountsEqual(v, -0.5))
        return QStringLiteral("半天有薪假");
    if (amountsEqual(v, -1))
        return QStringLiteral("有薪假");
    if (amountsEqual(v, -0.8))
        return QStringLiteral("工傷假");
    if (amountsEqual(v, 0))
        return QStringLiteral("病假");
    return value;
}

QDateTime sheetEntryMoment(int year, int month, const QDateTime& now)
{
    // The month's last day is the first of the month plus one month, minus one day; for February
    // of a leap year that is the 29th.
    const QDate last = QDate(year, month, 1).addMonths(1).addDays(-1);
    const QDate today = now.date();
    // now is used only within the shown month and not on its last day. On that day, and for any
    // other month, the entry is dated at the last day's 00:00, which the sheet's count up to that
    // moment still includes.
    if (today.year() == year && today.month() == month && today != last)
        return now;
    return QDateTime(last, QTime(0, 0));
}
