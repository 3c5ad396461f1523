#include "settingsRules.h"

#include <cfloat>
#include <cmath>

#include "Big5Text.h"
#include "mpfFigures.h"
#include "queltCursor.h"

#include "numberText.h"

namespace {

constexpr SettingField amountField(const char* name, const char* caption, float Setting::*member)
{
    return {name, caption, SettingFieldKind::amount, member, nullptr};
}

constexpr SettingField leaveField(const char* name, const char* caption, int8_t Setting::*member)
{
    return {name, caption, SettingFieldKind::leaveDays, nullptr, member};
}

}  // namespace

const std::array<SettingField, settingFieldCount>& settingFields()
{
    static const std::array<SettingField, settingFieldCount> fields = {{
        amountField("belowAmount", "強積金", &Setting::belowAmount),
        amountField("belowPercent", "強積金", &Setting::belowPercent),
        amountField("betweenAmount", "強積金", &Setting::betweenAmount),
        amountField("betweenPercent", "強積金", &Setting::betweenPercent),
        amountField("moreAmount", "強積金", &Setting::moreAmount),
        amountField("moreValue", "強積金", &Setting::moreValue),
        amountField("firstTypeSalary", "學徒1類底薪", &Setting::firstTypeSalary),
        amountField("secondTypeSalary", "學徒1A類底薪", &Setting::secondTypeSalary),
        amountField("thirdTypeSalary", "學徒1B類底薪", &Setting::thirdTypeSalary),
        amountField("sourceAmount", "判工工數金額", &Setting::sourceAmount),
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

Setting defaultWindowSetting()
{
    Setting s;
    s.belowAmount = 4000;
    s.belowPercent = 0;
    s.betweenAmount = 20000;
    s.betweenPercent = 5;
    s.moreAmount = 20000;
    s.moreValue = 1000;
    s.firstTypeSalary = 7000;
    s.secondTypeSalary = 7100;
    s.thirdTypeSalary = 7100;
    s.sourceAmount = 750;
    s.year1 = 7;
    s.year2 = 7;
    s.year3 = 8;
    s.year4 = 9;
    s.year5 = 10;
    s.year6 = 11;
    s.year7 = 12;
    s.year8 = 13;
    s.year9 = 14;
    s.year10 = 14;
    return s;
}

SettingTexts settingTexts(const Setting& s)
{
    SettingTexts texts;
    const auto& fields = settingFields();
    for (int i = 0; i < settingFieldCount; ++i) {
        const SettingField& f = fields[i];
        texts[i] = f.kind == SettingFieldKind::amount ? formatNumber(s.*f.amount) : QString::number(s.*f.days);
    }
    return texts;
}

std::optional<float> parseAmountText(const QString& text)
{
    const std::optional<double> v = parseNumber(text);
    // A real4 holds about ±3.4e38; beyond that the stored value would be
    // infinite.
    if (!v || std::fabs(*v) > FLT_MAX)
        return std::nullopt;
    return static_cast<float>(*v);
}

std::optional<int8_t> parseLeaveDaysText(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // Decimal only: base 10 refuses "0x10" and "1e2" alike.
    const int v = t.toInt(&ok, 10);
    if (!ok || v < INT8_MIN || v > INT8_MAX)
        return std::nullopt;
    return static_cast<int8_t>(v);
}

QString leaveDaysRefusal(const char* caption)
{
    return QString::fromUtf8(caption) + QStringLiteral("必須是 -128 至 127 之間的整數.");
}

std::optional<SettingRefusal> settingFromTexts(const SettingTexts& texts, Setting& out)
{
    Setting s = out;
    const auto& fields = settingFields();
    for (int i = 0; i < settingFieldCount; ++i) {
        const SettingField& f = fields[i];
        if (f.kind == SettingFieldKind::amount) {
            const std::optional<float> v = parseAmountText(texts[i]);
            if (!v)
                return SettingRefusal{i, notANumberText(texts[i])};
            s.*f.amount = *v;
        } else {
            const std::optional<int8_t> v = parseLeaveDaysText(texts[i]);
            if (!v)
                return SettingRefusal{i, leaveDaysRefusal(f.caption)};
            s.*f.days = *v;
        }
    }
    out = s;
    return std::nullopt;
}

std::optional<Setting> readSetting(dbDatabase& db)
{
    queltCursor<Setting> setting(&db);
    if (setting.select() == 0)
        return std::nullopt;
    return *setting.get();
}

void writeSetting(dbDatabase& db, const Setting& s)
{
    queltCursor<Setting> setting(&db, dbCursorForUpdate);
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
    std::optional<std::string> big5 = toBig5(description.toStdString(), &bad);
    if (!big5)
        return ChargeTypeRefusal{false, QString::fromStdString(big5RefusalMessage(bad))};
    const std::optional<float> amount = parseAmountText(amountText);
    if (!amount)
        return ChargeTypeRefusal{true, notANumberText(amountText)};
    out.description = std::move(*big5);
    out.amount = *amount;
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
    removed.workerCharges = charges.select(workerOfType);
    if (removed.workerCharges > 0)
        charges.removeAllSelected();
    queltCursor<SourcePunish> sourceCharges(&db, dbCursorForUpdate);
    removed.subcontractCharges = sourceCharges.select(sourceOfType);
    if (removed.subcontractCharges > 0)
        sourceCharges.removeAllSelected();

    punishments.remove();
    return removed;
}

ChargeTypeBook::ChargeTypeBook(dbDatabase& db)
{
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
    return QStringLiteral("按現行強積金法例 (每月有關入息):\n"
                          "7100.00 以下: 僱員不用供款 (0%)\n"
                          "7100.00 至 30000.00 以下: 供款 5%\n"
                          "30000.00 或以上: 定額供款 $1500.00\n"
                          "以這些數字更新強積金設定嗎?");
}

void writeCurrentMpfFigures(dbDatabase& db)
{
    writeSetting(db, withCurrentMpfFigures(readSetting(db).value_or(defaultWindowSetting())));
}

int cardAlertDays(dbDatabase& db)
{
    queltCursor<CardAlert> alert(&db);
    if (alert.select() == 0)
        return CardAlert::defaultDays;
    return alert->days;
}

void setCardAlertDays(dbDatabase& db, int days)
{
    queltCursor<CardAlert> alert(&db, dbCursorForUpdate);
    if (alert.select() == 0) {
        CardAlert record;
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
    const int days = text.trimmed().toInt(&ok, 10);
    if (!ok || days < 0 || days > 3650)
        return std::nullopt;
    return days;
}

QString cardAlertDaysRefusal() { return QStringLiteral("證件到期提示日數必須是 0 至 3650 的整數."); }
