/*
 * Registers the frame's own tables after the payroll ones, and reads and writes the owner name
 * held in the OwnerCompany record, converting between Big5 and QString. The name functions use a
 * cursor on the caller's open database and leave committing to the caller.
 */
#include "OwnerCompany.h"

#include "Big5Text.h"
#include "Schema.h"
#include "lawTables.h"
#include "mpfFigures.h"
#include "mpfScheme.h"
#include "queltCursor.h"
#include "sheetTables.h"

const std::vector<dbTableDescriptor*>& frameTables()
{
    // Built once and kept for the life of the program, like the payroll
    // tables' descriptors.
    static const std::vector<dbTableDescriptor*> tables = [] {
        std::vector<dbTableDescriptor*> all = payrollTables();
        all.push_back(new dbTableDescriptor("OwnerCompany", nullptr, sizeof(OwnerCompany),
                                            &dbDescribeTable<OwnerCompany>));
        all.push_back(new dbTableDescriptor("CardAlert", nullptr, sizeof(CardAlert), &dbDescribeTable<CardAlert>));
        all.push_back(new dbTableDescriptor("MpfFiguresOffer", nullptr, sizeof(MpfFiguresOffer),
                                            &dbDescribeTable<MpfFiguresOffer>));
        all.push_back(new dbTableDescriptor("LawHoliday", nullptr, sizeof(LawHoliday), &dbDescribeTable<LawHoliday>));
        all.push_back(new dbTableDescriptor("LawMinimumWage", nullptr, sizeof(LawMinimumWage),
                                            &dbDescribeTable<LawMinimumWage>));
        all.push_back(new dbTableDescriptor("LawSetting", nullptr, sizeof(LawSetting), &dbDescribeTable<LawSetting>));
        for (dbTableDescriptor* t : mpfSchemeTables())
            all.push_back(t);
        all.push_back(new dbTableDescriptor("SheetMark", nullptr, sizeof(SheetMark), &dbDescribeTable<SheetMark>));
        return all;
    }();
    return tables;
}

QString ownerCompanyName(dbDatabase& db)
{
    queltCursor<OwnerCompany> owner(&db);
    // A missing record and a record whose name was never set both give an empty text.
    if (owner.select() == 0 || !owner->name)
        return QString();
    return QString::fromStdString(fromBig5(owner->name));
}

bool setOwnerCompanyName(dbDatabase& db, const QString& name, QString* refusal)
{
    std::string bad;
    const std::optional<std::string> big5 = toBig5(name.toStdString(), &bad);
    // The conversion is checked before any cursor is opened, so a refused name writes nothing.
    if (!big5) {
        if (refusal)
            *refusal = QString::fromStdString(big5RefusalMessage(bad));
        return false;
    }
    queltCursor<OwnerCompany> owner(&db, dbCursorForUpdate);
    if (owner.select() == 0) {
        OwnerCompany record;
        // The pointer is into `big5`, which lives until this function returns, past the insert and
        // the update.
        record.name = big5->c_str();
        owner.insert(record);
    } else {
        owner->name = big5->c_str();
        owner.update();
    }
    return true;
}
