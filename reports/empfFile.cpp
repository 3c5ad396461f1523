/*
 * Turns one month's MPF statement into the eMPF bulk upload CSV for one scheme. writeEmpfFile
 * first asks empfRefusal whether the employer numbers and every listed member's account number are
 * present. empfRows then builds a header row and one row per listed member by running each entry
 * of empfFields over an EmpfLine. empfCsv quotes and joins those rows, and writeReplacing receives
 * the finished bytes. Because headers and values both come from the one field table, the header
 * row and the member rows always stay in step.
 */
#include "empfFile.h"

#include <QFile>
#include <QRegularExpression>

#include "numberText.h"

namespace {

// An invalid date, such as a regular member's unset working period, gives an empty cell rather
// than a malformed date.
QString ymd(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString(); }
// The amount goes through shownMoney first, so the file carries the same rounded figure the
// statement shows, and then always has two decimals: 1234.5 becomes "1234.50".
QString money(double v) { return QString::number(shownMoney(v), 'f', 2); }
bool casual(const EmpfLine& l) { return l.member->scheme == MpfScheme::casual; }

}  // namespace

// The table is built on the first call and kept for the program's life; empfRows walks it once for
// the headers and once per member for the values.
const std::vector<EmpfField>& empfFields()
{
    // The platform's bulk upload template, in its order.
    static const std::vector<EmpfField> fields{
        {"Scheme Registration Number", [](const EmpfLine& l) { return l.employer->schemeNo; }},
        {"Employer Account Number", [](const EmpfLine& l) { return l.employer->employerAccount; }},
        {"Payroll Group", [](const EmpfLine& l) { return l.employer->payrollGroup; }},
        {"Contribution Period Start Date", [](const EmpfLine& l) { return ymd(l.periodStart); }},
        {"Contribution Period End Date", [](const EmpfLine& l) { return ymd(l.periodEnd); }},
        {"Employee Account Type",
         [](const EmpfLine& l) { return casual(l) ? QStringLiteral("CASUAL") : QStringLiteral("REGULAR"); }},
        {"ID Type", [](const EmpfLine& l) { return empfIdType(l.member->hkid); }},
        {"ID Number", [](const EmpfLine& l) { return empfIdNumber(l.member->hkid); }},
        {"Member Account Number", [](const EmpfLine& l) { return l.member->account; }},
        {"Staff Number", [](const EmpfLine& l) { return l.member->empNo; }},
        {"Contribution Day", [](const EmpfLine& l) { return casual(l) ? ymd(l.member->to) : QString(); }},
        {"Number of Working Days",
         [](const EmpfLine& l) { return casual(l) ? QString::number(l.member->days) : QString(); }},
        {"Working Period Start Date", [](const EmpfLine& l) { return casual(l) ? ymd(l.member->from) : QString(); }},
        {"Working Period End Date", [](const EmpfLine& l) { return casual(l) ? ymd(l.member->to) : QString(); }},
        {"Relevant Income", [](const EmpfLine& l) { return money(l.member->income); }},
        {"Basic Salary", [](const EmpfLine& l) { return money(l.member->income); }},
        {"Employer Mandatory Contribution", [](const EmpfLine& l) { return money(l.member->employer); }},
        {"Employee Mandatory Contribution", [](const EmpfLine& l) { return money(l.member->employee); }},
        {"Employer Voluntary Contribution", [](const EmpfLine&) { return money(0); }},
        {"Employee Voluntary Contribution", [](const EmpfLine&) { return money(0); }},
        {"Surcharge", [](const EmpfLine&) { return money(0); }},
        {"Total Contribution",
         [](const EmpfLine& l) { return money(shownMoney(l.member->employer + l.member->employee)); }},
    };
    return fields;
}

QString empfIdType(const QString& hkid)
{
    // The pattern is tested against the normalized number, so "a123456(7)" and "A1234567" both
    // count as an identity card: one or two capital letters, six digits, then a digit or A.
    // Anything else is reported as a passport.
    static const QRegularExpression card(QStringLiteral("^[A-Z]{1,2}[0-9]{6}[0-9A]$"));
    return card.match(empfIdNumber(hkid)).hasMatch() ? QStringLiteral("HKID") : QStringLiteral("PASSPORT");
}

QString empfIdNumber(const QString& hkid)
{
    // Upper case first, then brackets and blanks dropped: "a 123456 (7)" becomes "A1234567".
    QString n = hkid.toUpper();
    n.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char(' '));
    return n;
}

namespace {

// Rows of another scheme and rows whose category is 0 get no line in the file and are not checked
// for an account number.
bool listed(const MpfStatementRow& r, MpfScheme scheme) { return r.scheme == scheme && r.category != 0; }

}  // namespace

std::vector<QStringList> empfRows(const MpfStatement& s, MpfScheme scheme, const MpfEmployerNumbers& employer,
                                  int year, int month)
{
    std::vector<QStringList> rows;
    QStringList header;
    for (const EmpfField& f : empfFields())
        header << QString::fromLatin1(f.header);
    rows.push_back(header);
    // The contribution period is the whole salary month: for year 2026 and month 2 it runs from 1
    // February to 28 February, the day before the next month's first day.
    const QDate first(year, month, 1);
    for (const MpfStatementRow& r : s.rows) {
        if (!listed(r, scheme))
            continue;
        // The line points at the loop's row and at the caller's employer numbers, so it must not
        // outlive this iteration.
        const EmpfLine line{&r, &employer, first, first.addMonths(1).addDays(-1)};
        QStringList cells;
        for (const EmpfField& f : empfFields())
            cells << f.value(line);
        rows.push_back(cells);
    }
    return rows;
}

QStringList empfMissingAccounts(const MpfStatement& s, MpfScheme scheme)
{
    QStringList out;
    // A blank or all-space account number counts as missing; every such member is listed so the
    // clerk can fill them all before trying again.
    for (const MpfStatementRow& r : s.rows)
        if (listed(r, scheme) && r.account.trimmed().isEmpty())
            out << r.name + QStringLiteral(" (") + r.hkid + QStringLiteral(")");
    return out;
}

QString empfRefusal(const MpfStatement& s, MpfScheme scheme, const MpfEmployerNumbers& employer)
{
    // Checked before the members, so a missing employer number is reported alone even when member
    // accounts are missing too.
    if (employer.schemeNo.trimmed().isEmpty() || employer.employerAccount.trimmed().isEmpty())
        return QStringLiteral("請先在設定輸入強積金計劃註冊編號及僱主帳戶號碼.");
    const QStringList missing = empfMissingAccounts(s, scheme);
    if (!missing.isEmpty())
        return QStringLiteral("以下工人沒有強積金成員帳戶號碼, 未能輸出供款檔案:\n") + missing.join(QLatin1Char('\n'));
    return QString();
}

QByteArray empfCsv(const std::vector<QStringList>& rows)
{
    QByteArray out;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (QString c : row) {
            // Only a cell holding a comma, a quote or a line break is quoted, with inner quotes
            // doubled: Chan, "Tom" becomes "Chan, ""Tom""". Other cells go out as they are.
            if (c.contains(QLatin1Char(',')) || c.contains(QLatin1Char('"')) || c.contains(QLatin1Char('\n'))) {
                c.replace(QStringLiteral("\""), QStringLiteral("\"\""));
                c = QLatin1Char('"') + c + QLatin1Char('"');
            }
            cells << c;
        }
        // Every row ends in CRLF, the last one included.
        out += cells.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    return out;
}

QString empfFileName(MpfScheme scheme, int year, int month)
{
    // The year is padded to four digits and the month to two, so the casual scheme for September
    // 2026 gives "eMPF-casual-202609.csv".
    return QStringLiteral("eMPF-%1-%2%3.csv")
        .arg(scheme == MpfScheme::casual ? QStringLiteral("casual") : QStringLiteral("regular"))
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'));
}

WriteResult writeEmpfFile(const QString& path, const MpfStatement& s, MpfScheme scheme,
                          const MpfEmployerNumbers& employer, int year, int month)
{
    // A refusal returns before any rows are built or any file is touched.
    if (const QString why = empfRefusal(s, scheme, employer); !why.isEmpty())
        return {false, why};
    const QByteArray bytes = empfCsv(empfRows(s, scheme, employer, year, month));
    // The bytes are complete before the callback runs. The callback writes them to the temporary
    // path it is given and reports a failed open, a short write or a failed flush as a text naming
    // the target path; an empty text means success.
    return writeReplacing(path, [&](const QString& temp) -> QString {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
            return QStringLiteral("未能寫入檔案 %1: %2").arg(path, f.errorString());
        f.close();
        return QString();
    });
}
