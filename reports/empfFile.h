// The eMPF contribution file: one CSV per scheme (regular or casual
// members) and contribution period (the salary month), one line per member
// with the fields of the platform's bulk upload template, from the MPF
// statement of the month.
//
// The columns, their order and their headers are the one table
// empfFields(): a change of the platform's template is an edit there. The
// employer's scheme registration and account numbers come from the
// settings (mpfEmployerNumbers). A self-employed worker is nobody's member
// and has no line. The file is UTF-8, written whole or not at all.
#pragma once

#include <vector>

#include "mpfStatement.h"

#include "fileWrite.h"

#include <QDate>
#include <QString>
#include <QStringList>

// What one line is made from.
struct EmpfLine {
    const MpfStatementRow* member = nullptr;
    const MpfEmployerNumbers* employer = nullptr;
    QDate periodStart, periodEnd;  // the contribution period
};

struct EmpfField {
    const char* header;
    QString (*value)(const EmpfLine&);
};
const std::vector<EmpfField>& empfFields();

// The identity document's type ("HKID" or "PASSPORT") and its number
// without brackets or spaces.
QString empfIdType(const QString& hkid);
QString empfIdNumber(const QString& hkid);

// The header then one line per member of `scheme`.
std::vector<QStringList> empfRows(const MpfStatement& s, MpfScheme scheme, const MpfEmployerNumbers& employer,
                                  int year, int month);
// The members of `scheme` without a member account number, "name (identity
// card)" each; the file is refused while any is listed.
QStringList empfMissingAccounts(const MpfStatement& s, MpfScheme scheme);
// The refusal to write the file, or an empty text when it can be written.
QString empfRefusal(const MpfStatement& s, MpfScheme scheme, const MpfEmployerNumbers& employer);
// The rows as CSV text, fields quoted where they need it, CRLF line ends.
QByteArray empfCsv(const std::vector<QStringList>& rows);
// "eMPF-regular-202609.csv" / "eMPF-casual-202609.csv".
QString empfFileName(MpfScheme scheme, int year, int month);
// Writes the file (refused as empfRefusal says, nothing written).
WriteResult writeEmpfFile(const QString& path, const MpfStatement& s, MpfScheme scheme,
                          const MpfEmployerNumbers& employer, int year, int month);
