// The work sheet's rules, apart from the window: what a click on a day
// writes, removes or refuses, how the month is laid out on the calendar,
// what each day shows and how the half-month totals and labels read.
//
// A day's records are the worker's Work records of that day at every site;
// their `period` is the day code (1, 0.5, -1, -0.5, -0.8, 0 or an overtime
// fraction) and a record whose `amount` is not 0 has been paid.
// Pure functions without widgets or store; any thread.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QColor>
#include <QDateTime>
#include <QString>

#include "numberText.h"

// The buttons that say what a click records, in the window's order.
enum class DayEntry {
    rest, halfDay, oneDay, halfDayRest, oneDayRest, oneDayHurt, oneDayIll, ot,
    // Marks kept apart from the day codes (sheetTables.h): a statutory
    // holiday paid at the average daily wage, and a medical certificate
    // on a sick day (a second click takes it off).
    holiday, certificate
};

// The code that `entry` writes; `otDays` is the overtime box's number.
// rest writes nothing and gives 0.
double dayCode(DayEntry entry, double otDays);

// The texts of the sheet.
namespace sheetText {
inline const QString noWorker = QStringLiteral("請先選擇工人.");
inline const QString paid = QStringLiteral("已出糧了, 不能更改.");
inline const QString leaveBlocks = QStringLiteral("這日期有假期記錄, 不能加入 (可以先選 [休息] 取消記錄).");
inline const QString noLeave = QStringLiteral("這工人沒有假期了.");
inline const QString badOvertime = QStringLiteral("加班日數輸入錯誤.");
inline const QString notHoliday = QStringLiteral("這日期不是法定假日.");
inline const QString holidayBlocked = QStringLiteral("這日期已有記錄, 不能加入法定假日 (可以先選 [休息] 取消記錄).");
inline const QString noSickDay = QStringLiteral("醫生證明只可以加在病假的日子.");
// The hidden day value of a statutory holiday without records, and the
// mark a certified sick day's value carries.
inline const QString holidayValue = QStringLiteral("假日");
inline const QString certificateMark = QStringLiteral(" 證");
// The question when the day already holds working records.
QString secondSite(const QString& workerName, const QString& placeName);
}  // namespace sheetText

// One record of the clicked day, as the rules need it.
struct DayRecord {
    double period = 0;
    double amount = 0;
    QString placeName;  // its site's name, for the question
};

// The day's marks of its own table and whether the day is a statutory holiday.
struct DayMarks {
    bool holiday = false;       // marked a paid statutory holiday
    bool holidayPaid = false;   // and paid
    bool certificate = false;   // a medical certificate marked
    bool statutory = false;     // the date is one of the year's statutory holidays
};

enum class DayAction {
    nothing,        // nothing to write (rest on an empty day)
    refuse,         // `message` says why; nothing changes
    askSecondSite,  // ask `question`; on yes plan again with confirmed
    clearDay,       // remove every record and mark of the day; balance becomes `holidayAfter`
    insert,         // insert a record with `code`; balance becomes `holidayAfter`
    markHoliday,    // mark the day a statutory holiday
    toggleCertificate,  // add the certificate mark, or remove it when there
};

struct DayPlan {
    DayAction action = DayAction::nothing;
    QString message;      // refuse
    QString question;     // askSecondSite
    double code = 0;      // insert
    double holidayAfter;  // clearDay, insert: the leave balance to store
    bool holidayChanged = false;
};

// What a click with `entry` does on a day holding `records` (in the order
// the store yields them) for a worker whose leave balance is `holiday`.
// `confirmed` is true once the user has answered yes to the second-site
// question.
DayPlan planDay(const std::vector<DayRecord>& records, DayEntry entry, double otDays, double holiday,
                const QString& workerName, bool confirmed = false, const DayMarks& marks = {});

// The calendar: rows 1 to 6 of columns 0 to 6 (Sunday first) hold the day
// numbers of the month, 0 where no day falls; row 0 is the title row.
using MonthLayout = std::array<std::array<int, 7>, 7>;  // [row][col]
MonthLayout monthLayout(int year, int month);
// The column and row of `day` in the layout.
void dayCell(int year, int month, int day, int& col, int& row);
int daysInMonth(int year, int month);

// The day value text after adding a record's `period` to the text the day
// shows (empty for a day without records), three decimals as the sheet
// writes them.
QString addToDayValue(const QString& current, double period);

// The fill and text colour of a day that shows `value` (the hidden value
// text). `filled` is false for a day without records.
struct DayColours {
    bool filled = false;
    QColor fill;
    QColor text = Qt::black;
};
DayColours dayColours(const QString& value);

// The half-month totals: the counted days (absolute value of the code) of
// days 1 to 15 and of 16 to the month's end.
struct HalfMonthTotals {
    double first = 0;
    double second = 0;
    void add(int day, double period);
};

QString prePaymentLabel(double advances);
QString punishmentLabel(double charges);
QString firstWorkingDayLabel(const HalfMonthTotals& t);
QString secondWorkingDayLabel(const HalfMonthTotals& t);
QString totalWorkingDayLabel(const HalfMonthTotals& t);
// The hover text of a day: "12 上班日數: 1.375".
QString workingDayLabel(int day, const QString& value);

// An advance's amount box ("金額"): from 0.01 to 100,000, kept to the cent.
const NumberField& advanceAmountField();
// An advance's amount as typed, or nothing with `why` naming the refusal.
std::optional<double> advanceAmount(const QString& text, QString* why = nullptr);

// The overtime box ("加班日數"): a day's overtime as a fraction of a day,
// above 0 and at most 9 (24 hours at the calculator's highest rate, 3).
const NumberField& overtimeDaysField();
// The overtime calculator's boxes: hours in a day (0 to 24) and the rate
// (0 to 3).
const NumberField& overtimeHoursField();
const NumberField& overtimeRateField();

// The short name of what a day holds, written under its number: the day
// code's name, or the value itself for overtime and several records.
QString dayCodeName(const QString& value);

// The moment an advance or charge added from the sheet showing `year`/`month`
// is first dated: `now` when the sheet shows the current month, else the
// month's last day. The sheet counts open advances and charges up to the
// last day's 00:00, so one dated on the last day is dated at that moment:
// it shows at once on the sheet it was added from.
QDateTime sheetEntryMoment(int year, int month, const QDateTime& now);
