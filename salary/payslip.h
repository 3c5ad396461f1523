// Payslips: one pay record's figures gathered from the records, laid out on
// half an A4 page, two to a page, printed through the print preview or
// written to one PDF.
//
// A pay record (WorkSalary) keeps the net pay, the contribution, the month,
// the cheque date and number and the remark; the rest of the slip is read
// back from what the payment wrote. The worker's pay records of the month
// are replayed in the order they were made, each given the period (a half
// or the whole month) and site filter that best explain its net: the
// attendance it paid (whose wage shares add up to its wage) and the
// advances and charges it settled (those still open up to its cut-off,
// after the worker's pay records of earlier months). The slip always shows
// the pay record's own net and contribution; when the figures read back do
// not add up to them, a line shows the difference rather than letting a
// figure be silently wrong ("進位差額" for the half cent the salary grid
// may round, "其他調整" beyond it).
//
// Identity cards are printed masked: the first four characters, then "*".
// REQUIRES: the database is open; the calling thread opened it. GUI thread
// for the printing.
#pragma once

#include <optional>
#include <vector>

// Store headers before Qt's (the METHOD macro).
#include "Schema.h"
#include "salaryRules.h"

#include <QDate>
#include <QString>

#include "fileWrite.h"

class PrintDocument;
class QWidget;
class TPrintPreviewForm;
class dbDatabase;
class queltDatabase;

struct PayslipItem {
    QString description;
    QDate date;
    double amount = 0;
};

struct Payslip {
    oid_t payRecord = 0;
    oid_t worker = 0;
    QString employer;  // the paying company ("承接公司")
    QString name, hkid;  // hkid masked
    int year = 0, month = 0;
    PayPart part = PayPart::wholeMonth;
    QDate from, to;  // the days of the period
    int category = 1;
    double salary = 0;  // daily wage (categories 0, 1) or monthly salary
    // Days by kind, as counted for the wage.
    double workDays = 0, paidLeaveDays = 0, sickDays = 0, overtimeDays = 0;
    int injuryDays = 0;  // each counts 0.8
    // What the employment rules priced: leave and statutory holidays at the
    // 12-month average daily wage, sick days at 4/5 of it (part of `wage`).
    double leavePay = 0;
    int holidayDays = 0;
    double holidayPay = 0;
    int allowanceDays = 0;
    double sicknessAllowance = 0;
    double wage = 0;
    std::vector<PayslipItem> advances, charges;
    double advanceTotal = 0, chargeTotal = 0;
    double mpf = 0;         // the pay record's
    double net = 0;         // the pay record's amount
    double difference = 0;  // net - (advances + wage - charges - mpf), 0 when they agree
    QDate paymentDate;
    QString chequeNo, remark;
};

// "A123456(7)" -> "A123******": the first four characters kept.
QString maskedHkid(const QString& hkid);

// The slip of one pay record; nullopt when there is no such pay record.
std::optional<Payslip> gatherPayslip(dbDatabase& db, oid_t payRecord);
// The slips of several pay records, in their order; ids that are not pay
// records (any more) are left out.
std::vector<Payslip> gatherPayslips(dbDatabase& db, const std::vector<oid_t>& payRecords);

// The slips of a salary month that fall in `part`, ordered by identity
// card; what a whole payment of the salary window paid. Each pay record's
// slip is read once.
std::vector<Payslip> payslipsOf(dbDatabase& db, int year, int month, PayPart part);

// One worker's pay records whose salary month starts in the period (both
// ends included), oldest first: his slips printed again.
std::vector<oid_t> payRecordsOfWorker(dbDatabase& db, oid_t worker, const dbDateTime& from, const dbDateTime& to);

// The texts of a slip's lines, label and figure, in print order (tests read
// them; the layout draws them).
struct PayslipLine {
    QString label, figure;
    bool bold = false;
};
std::vector<PayslipLine> payslipLines(const Payslip& slip);
QString payslipPeriodText(const Payslip& slip);

// Lays the slips out on `doc`: A4 portrait, two to a page, a cut line
// between them.
void layPayslips(PrintDocument& doc, const std::vector<Payslip>& slips);

// The slips of `payRecords` in one PDF file.
WriteResult writePayslipsPdf(dbDatabase& db, const std::vector<oid_t>& payRecords, const QString& path);

// Prints the slips of `payRecords` through the print preview (shown
// modally, where the user picks a printer or "PDF 檔案"); "沒有資料." when
// none is found.
void printPayslips(QWidget* owner, queltDatabase& db, const std::vector<oid_t>& payRecords);
// The same for slips already read.
void printPayslips(QWidget* owner, const std::vector<Payslip>& slips);
// How the payslip print job ends; empty: the preview is shown. Tests put
// their own here.
extern std::function<void(TPrintPreviewForm&)> payslipPrintJob;
