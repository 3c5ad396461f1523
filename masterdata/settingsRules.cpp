/*
 * Keeps the settings window's rules in one table of twenty Setting fields, each with a member
 * pointer, a kind and a maximum; settingTexts, settingNumberField and settingFromTexts all walk
 * that table, so a field's index means the same thing in the texts, the number boxes and the
 * refusals. Charge types are read, checked, added, changed and removed along with the charges that
 * use them, and ChargeTypeBook holds a snapshot of them keyed by oid for later lookups. The MPF
 * figures and the card alert days each read or create their single record. Every write goes
 * through an update cursor and commits nothing.
 */
#include "settingsRules.h"

#include <cfloat>
#include <cmath>

#include "Big5Text.h"
#include "defaultSetting.h"
#include "mpfFigures.h"
#include "queltCursor.h"

#include "numberText.h"

namespace {

// Only the float member is set and the day pointer stays null; `kind` tells readers which one to
// follow.
constexpr SettingField amountField(const char* name, const char* caption, float Setting::*member, double max)
{
    return {name, caption, SettingFieldKind::amount, member, nullptr, max};
}

// Annual leave under the law grows to 14 days; 30 leaves room for a more
// generous contractor and still refuses a slip of the keys.
constexpr double maxLeaveDays = 30;

// Leave fields use the int8_t member and all share the 30-day maximum.
constexpr SettingField leaveField(const char* name, const char* caption, int8_t Setting::*member)
{
    return {name, caption, SettingFieldKind::leaveDays, nullptr, member, maxLeaveDays};
}

}  // namespace

const std::array<SettingField, settingFieldCount>& settingFields()
{
    // Built once, on the first call. The order is the window's order, and the array's size makes a
    // twenty-first entry fail to compile.
    static const std::array<SettingField, settingFieldCount> fields = {{
        // Monthly incomes and contributions, percentages, monthly base
        // salaries and one day's work of a subcontractor.
        amountField("belowAmount", "強積金第一級入息", &Setting::belowAmount, 1000000),
        amountField("belowPercent", "強積金第一級供款率", &Setting::belowPercent, 100),
        amountField("betweenAmount", "強積金第二級入息", &Setting::betweenAmount, 1000000),
        amountField("betweenPercent", "強積金第二級供款率", &Setting::betweenPercent, 100),
        amountField("moreAmount", "強積金最高入息", &Setting::moreAmount, 1000000),
        amountField("moreValue", "強積金定額供款", &Setting::moreValue, 100000),
        amountField("firstTypeSalary", "學徒1類底薪", &Setting::firstTypeSalary, 100000),
        amountField("secondTypeSalary", "學徒1A類底薪", &Setting::secondTypeSalary, 100000),
        amountField("thirdTypeSalary", "學徒1B類底薪", &Setting::thirdTypeSalary, 100000),
        amountField("sourceAmount", "判工工數金額", &Setting::sourceAmount, 10000),
        leaveField("year1", "一年日數", &Setting::year1),
        leaveField("year2", "二年日數", &Setting::year2),
        leaveField("year3", "三年日數", &Setting::year3),
        leaveField("year4", "四年日數", &Setting::year4),
        leaveField("year5", "五年日數", &Setting::year5),
        leaveField("year6", "六年日數", &Setting::year6),
        leaveField("year7", "七年日數", &Setting::year7),
        leaveField("year8", "八年日數", &Setting::year8),
        leaveField("year9", "九年日數", &Setting::year9),
        leaveField("year10", "十年日數", &Setting::year10),
    }};
    return fields;
}

int settingFieldIndex(const char* name)
{
    const auto& fields = settingFields();
    for (int i = 0; i < settingFieldCount; ++i)
        if (std::string_view(fields[i].name) == name)
            return i;
    return -1;
}


SettingTexts settingTexts(const Setting& s)
{
    SettingTexts texts;
    const auto& fields = settingFields();
    for (int i = 0; i < settingFieldCount; ++i) {
        const SettingField& f = fields[i];
        // The kind picks both the member and the format, e.g. year1 = 7 gives "7" and an amount
        // goes through formatNumber.
        texts[i] = f.kind == SettingFieldKind::amount ? formatNumber(s.*f.amount) : QString::number(s.*f.days);
    }
    return texts;
}

NumberField settingNumberField(int i)
{
    const SettingField& f = settingFields()[i];
    NumberField n;
    n.name = QString::fromUtf8(f.caption);
    n.min = 0;
    n.max = f.max;
    // Leave fields are read as whole numbers and amounts to the cent; the minimum is 0 for both.
    n.whole = f.kind == SettingFieldKind::leaveDays;
    n.cents = f.kind == SettingFieldKind::amount;
    return n;
}

std::optional<SettingRefusal> settingFromTexts(const SettingTexts& texts, Setting& out)
{
    // Work is done on a copy, so a refusal at field i returns before `out` is touched; fields
    // before i are read but not kept.
    Setting s = out;
    const auto& fields = settingFields();
    for (int i = 0; i < settingFieldCount; ++i) {
        const SettingField& f = fields[i];
        QString why;
        const std::optional<double> v = readNumberField(settingNumberField(i), texts[i], &why);
        if (!v)
            return SettingRefusal{i, why};
        if (f.kind == SettingFieldKind::amount)
            s.*f.amount = static_cast<float>(*v);
        else
            s.*f.days = static_cast<int8_t>(*v);
    }
    out = s;
    return std::nullopt;
}

const NumberField& chargeAmountField()
{
    static const NumberField f{QStringLiteral("費用"), 0, 100000, false, false, true};
    return f;
}

std::optional<Setting> readSetting(dbDatabase& db)
{
    queltCursor<Setting> setting(&db);
    // A select with no condition takes the whole table, and the first record is copied out.
    if (setting.select() == 0)
        return std::nullopt;
    return *setting.get();
}

void writeSetting(dbDatabase& db, const Setting& s)
{
    queltCursor<Setting> setting(&db, dbCursorForUpdate);
    // With no record yet, the setting is inserted rather than lost; otherwise the first record is
    // overwritten in place.
    if (setting.select() == 0) {
        setting.insert(s);
        return;
    }
    *setting.get() = s;
    setting.update();
}

std::vector<ChargeType> readChargeTypes(dbDatabase& db)
{
    std::vector<ChargeType> types;
    queltCursor<Punishment> punishments(&db);
    if (punishments.select() > 0) {
        do {
            // A null description reads as empty, and the stored Big5 is turned back into a
            // QString.
            types.push_back({punishments.currentId(),
                             QString::fromStdString(fromBig5(punishments->description ? punishments->description : "")),
                             punishments->amount});
        } while (punishments.next());
    }
    return types;
}

std::optional<ChargeTypeRefusal> checkChargeType(const QString& description, const QString& amountText,
                                                 ChargeTypeInput& out)
{
    std::string bad;
    // `bad` receives what Big5 cannot hold, for the message. The description is checked first, so
    // when both texts are wrong the description is what gets reported.
    std::optional<std::string> big5 = toBig5(description.toStdString(), &bad);
    if (!big5)
        return ChargeTypeRefusal{false, QString::fromStdString(big5RefusalMessage(bad))};
    QString why;
    const std::optional<double> amount = readNumberField(chargeAmountField(), amountText, &why);
    if (!amount)
        return ChargeTypeRefusal{true, why};
    out.description = std::move(*big5);
    out.amount = static_cast<float>(*amount);
    return std::nullopt;
}

dbReference<Punishment> addChargeType(dbDatabase& db, const ChargeTypeInput& input)
{
    queltCursor<Punishment> punishments(&db, dbCursorForUpdate);
    Punishment p;
    p.description = input.description.c_str();
    p.amount = input.amount;
    return punishments.insert(p);
}

bool changeChargeType(dbDatabase& db, const dbReference<Punishment>& id, const ChargeTypeInput& input)
{
    // Found through the selection of the table itself, so a stale id never
    // reaches a record of another table.
    queltCursor<Punishment> punishments(&db, dbCursorForUpdate);
    // The id is looked for only within this table's selection; seek fails when it is not there,
    // and nothing is written.
    punishments.select();
    if (!punishments.seek(id))
        return false;
    punishments->description = input.description.c_str();
    punishments->amount = input.amount;
    punishments.update();
    return true;
}

RemovedCharges removeChargeType(dbDatabase& db, const dbReference<Punishment>& id)
{
    RemovedCharges removed;
    queltCursor<Punishment> punishments(&db, dbCursorForUpdate);
    punishments.select();
    if (!punishments.seek(id))
        return removed;

    dbReference<Punishment> type = id;
    dbQuery workerOfType, sourceOfType;  // one query per table: each compiles for its own
    workerOfType = "punishment=", type;
    sourceOfType = "punishment=", type;
    queltCursor<Punish> charges(&db, dbCursorForUpdate);
    // The charges go before their type, both kinds, settled or not, and the counts are returned
    // for the caller to report.
    removed.workerCharges = charges.select(workerOfType);
    if (removed.workerCharges > 0)
        charges.removeAllSelected();
    queltCursor<SourcePunish> sourceCharges(&db, dbCursorForUpdate);
    removed.subcontractCharges = sourceCharges.select(sourceOfType);
    if (removed.subcontractCharges > 0)
        sourceCharges.removeAllSelected();

    // The Punishment cursor is still on the type it found, since the charge cursors are separate.
    punishments.remove();
    return removed;
}

ChargeTypeBook::ChargeTypeBook(dbDatabase& db)
{
    // Keyed by oid, so each later lookup is a hash find and never reads the store.
    for (ChargeType& t : readChargeTypes(db))
        types.emplace(t.id.getOid(), std::move(t));
}

bool ChargeTypeBook::contains(const dbReference<Punishment>& id) const
{
    return types.count(id.getOid()) > 0;
}

QString ChargeTypeBook::description(const dbReference<Punishment>& id) const
{
    auto it = types.find(id.getOid());
    // An id not in the snapshot, whether removed or null, reads as the removed text; amount()
    // likewise gives 0.
    return it == types.end() ? removedChargeTypeText() : it->second.description;
}

float ChargeTypeBook::amount(const dbReference<Punishment>& id) const
{
    auto it = types.find(id.getOid());
    return it == types.end() ? 0.0f : it->second.amount;
}

QString removedChargeTypeText()
{
    return QStringLiteral("(已刪除的雜費)");
}

Setting withCurrentMpfFigures(Setting s)
{
    return withTodaysMpfFigures(s);
}

QString currentMpfFiguresQuestion()
{
    // The text is fixed here, while the values written come from withCurrentMpfFigures.
    return QStringLiteral("按現行強積金法例 (每月有關入息):\n"
                          "7100.00 以下: 僱員不用供款 (0%)\n"
                          "7100.00 至 30000.00 以下: 供款 5%\n"
                          "30000.00 或以上: 定額供款 $1500.00\n"
                          "以這些數字更新強積金設定嗎?");
}

void writeCurrentMpfFigures(dbDatabase& db)
{
    // With no Setting record, the defaults are the base; the figures are laid over it, and
    // writeSetting creates the record.
    writeSetting(db, withCurrentMpfFigures(readSetting(db).value_or(defaultSetting())));
}

int cardAlertDays(dbDatabase& db)
{
    queltCursor<CardAlert> alert(&db);
    // No record means the default days, not 0, which would turn the warning off.
    if (alert.select() == 0)
        return CardAlert::defaultDays;
    return alert->days;
}

void setCardAlertDays(dbDatabase& db, int days)
{
    queltCursor<CardAlert> alert(&db, dbCursorForUpdate);
    if (alert.select() == 0) {
        CardAlert record;
        // Days from parseCardAlertDays, 0 to 3650, fit the int16_t field.
        record.days = static_cast<int16_t>(days);
        alert.insert(record);
        return;
    }
    alert->days = static_cast<int16_t>(days);
    alert.update();
}

std::optional<int> parseCardAlertDays(const QString& text)
{
    bool ok = false;
    // Trimmed and read in base 10: " 30 " gives 30, while "abc", "-1" or "4000" give nullopt.
    const int days = text.trimmed().toInt(&ok, 10);
    if (!ok || days < 0 || days > 3650)
        return std::nullopt;
    return days;
}

QString cardAlertDaysRefusal() { return QStringLiteral("證件到期提示日數必須是 0 至 3650 的整數."); }
