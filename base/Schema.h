// The payroll schema: the 23 tables of the system and their record
// classes. The order of each TYPE_DESCRIPTOR list is the order of the
// stored record, which is the file format; member declaration order is
// free and follows the classes' natural reading order.
//
// Texts are Big5 bytes (see Big5Text.h); dates hold stamp 0 when empty.
// The ordered indexes (KEY ... INDEXED) serve the windows' conditions: a
// date range, a worker, a site, the open (unsettled) records. They are not
// part of the record; the store builds one a file lacks when it opens it,
// and the upgrade to version 8 (Housekeeping.h) is the one that first
// asks for them.
// payrollTables() registers every table; the program calls it before it
// opens the database so that opening creates or converts the tables.
#pragma once

#include <cstdint>
#include <vector>

#include "DateTime.h"
#include "array.h"
#include "class.h"
#include "reference.h"

// Config.version: the version a database has once every upgrade has run, and the version a
// new database is created at: its first records are already what the
// upgrades would make of them, so no upgrade runs on it later and nothing the
// user enters on the first day is rewritten at the next start.
constexpr int currentSchemaVersion = 8;

struct Worker;
struct SourceWorker;
struct Place;
struct Company;
struct Punishment;

struct Config {
    int16_t version = 0;
    dbDateTime lastBackupDate;
    bool everytime = false;
    bool everyday = false;
    int8_t lastBackup = 0;
    int8_t totalBackup = 0;

    TYPE_DESCRIPTOR((FIELD(version), FIELD(lastBackupDate), FIELD(everytime), FIELD(everyday), FIELD(lastBackup),
                     FIELD(totalBackup)));
};

struct Worker {
    const char* hkid = nullptr;
    const char* name = nullptr;
    const char* address = nullptr;
    dbDateTime birthDate;
    queltTDateTime birthTDate;
    dbDateTime enterDate;
    dbDateTime leaveDate;
    dbDateTime adjustDate;
    bool sex = false;
    bool bad = false;
    int8_t category = 0;
    const char* tel = nullptr;
    const char* mobile = nullptr;
    const char* bank = nullptr;
    float salary = 0;
    const char* green = nullptr;
    dbDateTime greenDate;
    const char* silver = nullptr;
    dbDateTime silverDate;
    bool artCert = false;
    bool safeCert = false;
    bool art2Cert = false;
    bool shipCert = false;
    dbDateTime shipDate;
    const char* otherCert = nullptr;
    dbDateTime salaryDate;
    bool married = false;
    const char* remark = nullptr;
    const char* empNo = nullptr;
    const char* studentNo = nullptr;
    dbDateTime employDate;
    float holiday = 0;
    dbDateTime holidayDate;

    TYPE_DESCRIPTOR((KEY(hkid, INDEXED), FIELD(name), FIELD(address), FIELD(birthDate), FIELD(enterDate), FIELD(sex),
                     FIELD(bad), FIELD(category), FIELD(tel), FIELD(mobile), FIELD(bank), FIELD(salary), FIELD(green),
                     FIELD(greenDate), FIELD(silver), FIELD(silverDate), FIELD(artCert), FIELD(safeCert),
                     FIELD(art2Cert), FIELD(shipCert), FIELD(shipDate), FIELD(otherCert), FIELD(salaryDate),
                     FIELD(married), FIELD(remark), FIELD(empNo), FIELD(studentNo), FIELD(birthTDate),
                     FIELD(leaveDate), FIELD(adjustDate), FIELD(employDate), FIELD(holiday), FIELD(holidayDate)));
};

struct Company {
    const char* name = nullptr;

    TYPE_DESCRIPTOR((FIELD(name)));
};

struct Income1 {
    dbDateTime transDate;
    float amount = 0;
    dbReference<Place> place;

    TYPE_DESCRIPTOR((FIELD(transDate), FIELD(amount), RELATION(place, income1s)));
};

struct Income2 {
    dbDateTime transDate;
    float amount = 0;
    dbReference<Place> place;

    TYPE_DESCRIPTOR((FIELD(transDate), FIELD(amount), RELATION(place, income2s)));
};

struct Income3 {
    dbDateTime transDate;
    float amount = 0;
    dbReference<Place> place;

    TYPE_DESCRIPTOR((FIELD(transDate), FIELD(amount), RELATION(place, income3s)));
};

struct Place {
    const char* name = nullptr;
    const char* builder = nullptr;
    const char* worker = nullptr;
    const char* manager = nullptr;
    float amount = 0;
    dbDateTime startDate;
    int8_t type = 0;
    dbReference<Company> company;
    dbArray<dbReference<Income1>> income1s;
    dbArray<dbReference<Income2>> income2s;
    dbArray<dbReference<Income3>> income3s;

    TYPE_DESCRIPTOR((FIELD(name), FIELD(builder), FIELD(worker), FIELD(manager), FIELD(amount), FIELD(startDate),
                     FIELD(company), OWNER(income1s, place), OWNER(income2s, place), OWNER(income3s, place),
                     FIELD(type)));
};

struct SourceWorker {
    const char* hkid = nullptr;
    const char* name = nullptr;
    const char* address = nullptr;
    bool bad = false;
    const char* tel = nullptr;
    const char* mobile = nullptr;
    const char* employee = nullptr;
    dbDateTime salaryDate;
    const char* remark = nullptr;

    TYPE_DESCRIPTOR((KEY(hkid, INDEXED), FIELD(name), FIELD(address), FIELD(bad), FIELD(tel), FIELD(mobile),
                     FIELD(employee), FIELD(salaryDate), FIELD(remark)));
};

struct Work {
    dbDateTime transDate;
    float period = 0;
    dbReference<Place> place;
    dbReference<Worker> worker;
    float amount = 0;

    TYPE_DESCRIPTOR((KEY(transDate, INDEXED), FIELD(period), KEY(place, INDEXED), KEY(worker, INDEXED),
                     FIELD(amount)));
};

struct PrePayment {
    dbDateTime transDate;
    const char* description = nullptr;
    float amount = 0;
    dbReference<Worker> worker;
    dbReference<Place> place;
    bool settle = false;

    TYPE_DESCRIPTOR((KEY(transDate, INDEXED), FIELD(description), FIELD(amount), KEY(place, INDEXED),
                     KEY(worker, INDEXED), KEY(settle, INDEXED)));
};

struct Setting {
    float belowAmount = 0;
    float belowPercent = 0;
    float betweenAmount = 0;
    float betweenPercent = 0;
    float moreAmount = 0;
    float moreValue = 0;
    float firstTypeSalary = 0;
    float secondTypeSalary = 0;
    float thirdTypeSalary = 0;
    float sourceAmount = 0;
    int8_t year1 = 0, year2 = 0, year3 = 0, year4 = 0, year5 = 0;
    int8_t year6 = 0, year7 = 0, year8 = 0, year9 = 0, year10 = 0;

    TYPE_DESCRIPTOR((FIELD(belowAmount), FIELD(belowPercent), FIELD(betweenAmount), FIELD(betweenPercent),
                     FIELD(moreAmount), FIELD(moreValue), FIELD(firstTypeSalary), FIELD(secondTypeSalary),
                     FIELD(sourceAmount), FIELD(thirdTypeSalary), FIELD(year1), FIELD(year2), FIELD(year3),
                     FIELD(year4), FIELD(year5), FIELD(year6), FIELD(year7), FIELD(year8), FIELD(year9),
                     FIELD(year10)));
};

struct Punishment {
    const char* description = nullptr;
    float amount = 0;

    TYPE_DESCRIPTOR((FIELD(description), FIELD(amount)));
};

struct Punish {
    dbDateTime transDate;
    dbReference<Worker> worker;
    dbReference<Punishment> punishment;
    bool settle = false;

    TYPE_DESCRIPTOR((KEY(transDate, INDEXED), KEY(worker, INDEXED), FIELD(punishment), KEY(settle, INDEXED)));
};

struct SourcePunish {
    dbDateTime transDate;
    dbReference<SourceWorker> worker;
    dbReference<Punishment> punishment;
    bool settle = false;

    TYPE_DESCRIPTOR((KEY(transDate, INDEXED), KEY(worker, INDEXED), FIELD(punishment), FIELD(settle)));
};

struct OutSource {
    dbDateTime transDate;
    dbReference<Place> place;
    dbReference<SourceWorker> worker;
    const char* description = nullptr;
    float unitCost = 0;
    float total = 0;

    TYPE_DESCRIPTOR((FIELD(transDate), KEY(place, INDEXED), KEY(worker, INDEXED), FIELD(description),
                     FIELD(unitCost), FIELD(total)));
};

struct OutSourceDone {
    dbDateTime transDate;
    dbReference<Place> place;
    dbReference<SourceWorker> worker;
    const char* description = nullptr;
    float unitCost = 0;
    float total = 0;
    float amount = 0;

    TYPE_DESCRIPTOR((KEY(transDate, INDEXED), KEY(place, INDEXED), KEY(worker, INDEXED), FIELD(description),
                     FIELD(unitCost), FIELD(total), FIELD(amount)));
};

struct SourcePrePayment {
    dbDateTime transDate;
    const char* description = nullptr;
    float amount = 0;
    dbReference<SourceWorker> worker;
    dbReference<Place> place;
    bool settle = false;

    TYPE_DESCRIPTOR((KEY(transDate, INDEXED), FIELD(description), FIELD(amount), KEY(place, INDEXED),
                     KEY(worker, INDEXED), FIELD(settle)));
};

struct WorkSalary {
    dbDateTime salaryDate;
    dbDateTime transDate;
    dbReference<Worker> worker;
    dbReference<Company> company;
    float amount = 0;
    float mpf = 0;
    const char* remark = nullptr;
    const char* chequeNo = nullptr;

    TYPE_DESCRIPTOR((KEY(salaryDate, INDEXED), FIELD(transDate), KEY(worker, INDEXED), FIELD(company),
                     FIELD(amount), FIELD(remark), FIELD(chequeNo), FIELD(mpf)));
};

struct Hurt {
    dbReference<Worker> worker;
    dbDateTime fromDate;
    dbDateTime toDate;
    float companyAmount = 0;
    float insuranceAmount = 0;
    const char* description = nullptr;

    TYPE_DESCRIPTOR((FIELD(worker), FIELD(fromDate), FIELD(toDate), FIELD(companyAmount), FIELD(insuranceAmount),
                     FIELD(description)));
};

struct Adjust {
    dbReference<Worker> worker;
    dbDateTime adjustDate;
    float salary = 0;

    TYPE_DESCRIPTOR((FIELD(worker), FIELD(adjustDate), FIELD(salary)));
};

struct BackupRecord {
    dbDateTime lastBackupDate;
    bool everytime = false;
    bool everyday = false;
    int8_t lastBackup = 0;
    int8_t totalBackup = 0;
    const char* path = nullptr;
    const char* path2 = nullptr;
    bool backupPath = false;
    bool backupPath2 = false;
    bool everyhour = false;
    int8_t hour = 0;
    bool isEveryTime = false;

    TYPE_DESCRIPTOR((FIELD(lastBackupDate), FIELD(everytime), FIELD(everyday), FIELD(lastBackup), FIELD(totalBackup),
                     FIELD(path), FIELD(path2), FIELD(backupPath), FIELD(backupPath2), FIELD(everyhour), FIELD(hour),
                     FIELD(isEveryTime)));
};

struct PrintPreviewSetup {
    int8_t pageSize = 0;
    double pageHeight = 0;
    double pageWidth = 0;

    TYPE_DESCRIPTOR((FIELD(pageSize), FIELD(pageHeight), FIELD(pageWidth)));
};

struct QueltException {
    dbDateTime transDate;
    int32_t command = 0;
    const char* errMsg = nullptr;
    dbArray<int8_t> errBuf;

    TYPE_DESCRIPTOR((FIELD(transDate), FIELD(command), FIELD(errBuf), FIELD(errMsg)));
};

// How many days ahead the start-up warns of expiring cards and
// certificates (0: no warning). One record of the frame's own, registered
// by frameTables() beside the payroll tables; a database without it reads
// the default.
struct CardAlert {
    static constexpr int16_t defaultDays = 30;
    int16_t days = defaultDays;

    TYPE_DESCRIPTOR((FIELD(days)));
};

// Every table of the schema, registered on the first call (before the
// database is opened).
const std::vector<dbTableDescriptor*>& payrollTables();
