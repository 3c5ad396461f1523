// The MPF remittance statement of a salary month: for every worker paid in
// the month, the relevant income, the employee's contribution (what the
// month's pay records deducted) and the employer's contribution, with
// totals. A plain function over the pay records and the paid attendance,
// read only; TMpfStatementForm shows, prints and exports it.
//
// Relevant income is the month's wage: the sum of the wage shares that the
// month's payments wrote into the paid attendance records (the shares of a
// payment add up to its wage). With one payment a month it is the base the
// salary calculation took; with a month paid in halves the calculation's
// base counts the first half's net pay, advances and all, which is not
// income, so the wages are summed instead.
//
// A worker is listed by scheme (mpfScheme.h), each paid day by the scheme
// of its date: regular members by the month, casual members (Industry
// Scheme) by their days, every day's income in the band table of its date
// for both parts. A worker who changed scheme in the month has a row in
// each. The employee's regular part is what the pay records deducted less
// the casual days' employee parts, as the calculation split it.
//
// Employer's contribution of a regular member: 5 percent of the relevant income, at most
// $1,500, whatever the employee paid (below $7,100 the employee pays
// nothing but the employer still does); none for a self-employed worker
// (category 0), who is nobody's employee. Money is rounded to the cent as
// the salary grid shows it.
// REQUIRES: the database is open; the calling thread opened it.
#pragma once

#include <vector>

// Store headers before Qt's (the METHOD macro).
#include "Schema.h"

#include "mpfScheme.h"

#include <QDate>
#include <QString>
#include <QStringList>

class dbDatabase;

struct MpfStatementRow {
    oid_t worker = 0;
    QString hkid, name, empNo;
    MpfScheme scheme = MpfScheme::regular;
    QString account, schemeName;  // the member account and scheme in force at `to`
    QDate from, to;       // regular: the half or whole month paid; casual: first and last day worked
    int days = 0;         // casual: the days worked (with income)
    int category = 1;
    double income = 0;    // relevant income
    double employee = 0;  // deducted by the month's pay records
    double employer = 0;
};

struct MpfStatement {
    std::vector<MpfStatementRow> rows;  // regular members by identity card, then casual ones
    double income = 0, employee = 0, employer = 0;  // totals
};

// The employer's share for a month's relevant income of a worker of
// `category`.
double employerContribution(double income, int category);

MpfStatement mpfStatement(dbDatabase& db, int year, int month);

// Grid texts: hidden worker id, "身份證號碼", "姓名", "期間", "有關入息",
// "僱員供款", "僱主供款", "計劃" ("一般僱員" / "臨時僱員"); the totals row has
// "總數: " under "期間".
const QStringList& mpfStatementTitles();
std::vector<QStringList> mpfStatementCells(const MpfStatement& statement);
