// The settings rules without windows: the twenty values read from their
// texts and refused when they do not fit, the Setting record written back,
// and the charge types with the charges that point at them.
#include "SettingFixture.h"

#include <cfloat>

#include <QStringList>

#include "defaultSetting.h"
#include "numberText.h"

namespace {

// ---- texts of the Setting record ----

TEST(SettingTexts, ShowAmountsWithTwoDecimalsAndLeaveAsIntegers)
{
    const SettingTexts t = settingTexts(defaultSetting());
    // The new database's record: today's brackets, apprentice 1B at 6500.
    const SettingTexts expected = {"7100.00", "0",       "30000.00", "5.00",   "30000.00", "1500.00", "7000.00",
                                   "7100.00", "6500.00", "750.00",   "7",      "7",        "8",       "9",
                                   "10",      "11",      "12",       "13",     "14",       "14"};
    EXPECT_EQ(t, expected);
}

TEST(SettingTexts, EveryFieldRoundTripsThroughItsText)
{
    // Distinct values per field, so a field read into the wrong member shows.
    Setting in;
    int i = 0;
    for (const SettingField& f : settingFields()) {
        if (f.kind == SettingFieldKind::amount)
            in.*f.amount = f.max <= 100 ? 1.25f + i : 1000.25f + 111.5f * i;
        else
            in.*f.days = static_cast<int8_t>(i * 3 - 30);  // 0 .. 27
        ++i;
    }
    in.year10 = 30;
    Setting out;
    ASSERT_FALSE(settingFromTexts(settingTexts(in), out).has_value());
    for (const SettingField& f : settingFields()) {
        SCOPED_TRACE(f.name);
        if (f.kind == SettingFieldKind::amount)
            EXPECT_FLOAT_EQ(out.*f.amount, in.*f.amount);
        else
            EXPECT_EQ(out.*f.days, in.*f.days);
    }
}

struct TextCase {
    const char* field;
    const char* text;
    bool accepted;
    double value;          // when accepted
    const char* message;   // when refused
};

class SettingTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(SettingTextCases, AcceptOrRefuseWithTheMessage)
{
    const TextCase& c = GetParam();
    SettingTexts texts = settingTexts(defaultSetting());
    const int field = settingFieldIndex(c.field);
    ASSERT_GE(field, 0);
    texts[field] = QString::fromUtf8(c.text);
    Setting out;
    out.belowAmount = -1;  // a refusal leaves `out` untouched
    const auto refusal = settingFromTexts(texts, out);
    const SettingField& f = settingFields()[field];
    if (c.accepted) {
        ASSERT_FALSE(refusal.has_value()) << refusal->message.toStdString();
        const double got = f.kind == SettingFieldKind::amount ? double(out.*f.amount) : double(out.*f.days);
        EXPECT_DOUBLE_EQ(got, c.value);
    } else {
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->field, field);
        EXPECT_EQ(refusal->message.toStdString(), c.message);
        EXPECT_EQ(out.belowAmount, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SettingTextCases,
    ::testing::Values(
        TextCase{"belowAmount", "1,234.50", true, 1234.5, ""},
        TextCase{"belowAmount", "", true, 0, ""},
        TextCase{"betweenPercent", " 5.5 ", true, 5.5, ""},
        TextCase{"moreValue", "-20", false, 0, "強積金定額供款必須在 0.00 至 100000.00 之間."},
        TextCase{"belowPercent", "100.5", false, 0, "強積金第一級供款率必須在 0.00 至 100.00 之間."},
        TextCase{"belowAmount", "abc", false, 0, "強積金第一級入息: 'abc' 不是有效的數字."},
        TextCase{"sourceAmount", "75O", false, 0, "判工工數金額: '75O' 不是有效的數字."},
        TextCase{"firstTypeSalary", "-7000", false, 0, "學徒1類底薪必須在 0.00 至 100000.00 之間."},
        TextCase{"firstTypeSalary", "1e39", false, 0, "學徒1類底薪必須在 0.00 至 100000.00 之間."},
        TextCase{"moreAmount", "nan", false, 0, "強積金最高入息: 'nan' 不是有效的數字."},
        // A real4 keeps 999,999.99 as 1,000,000.00.
        TextCase{"betweenAmount", "999999.99", false, 0,
                 "強積金第二級入息: 999999.99 不能準確儲存, 最接近可儲存的金額是 1000000.00."},
        TextCase{"year1", "7", true, 7, ""},
        TextCase{"year2", " 14 ", true, 14, ""},
        TextCase{"year3", "30", true, 30, ""},
        TextCase{"year4", "0", true, 0, ""},
        TextCase{"year9", "", true, 0, ""},
        TextCase{"year5", "31", false, 0, "五年日數必須在 0 至 30 之間."},
        TextCase{"year6", "-5", false, 0, "六年日數必須在 0 至 30 之間."},
        TextCase{"year8", "7.5", false, 0, "八年日數: '7.5' 不是整數."},
        TextCase{"year10", "0x0E", false, 0, "十年日數: '0x0E' 不是有效的數字."}));

// ---- the Setting record ----

TEST_F(SettingDatabase, WriteSettingUpdatesTheOneRecordOrCreatesIt)
{
    Setting s = *readSetting(db);
    s.sourceAmount = 800;
    writeSetting(db, s);
    EXPECT_EQ(queltCursor<Setting>(&db).select(), 1);
    EXPECT_FLOAT_EQ(readSetting(db)->sourceAmount, 800);

    // A database without the record: what the user saves is kept, not dropped.
    queltCursor<Setting>(&db, dbCursorForUpdate).removeAll();
    ASSERT_FALSE(readSetting(db).has_value());
    writeSetting(db, s);
    ASSERT_TRUE(readSetting(db).has_value());
    EXPECT_FLOAT_EQ(readSetting(db)->sourceAmount, 800);
    EXPECT_EQ(readSetting(db)->year3, 8);
}

// ---- charge types ----

TEST(ChargeTypeCheck, RefusesTextWithoutBig5AndBadAmounts)
{
    ChargeTypeInput in;
    auto r = checkChargeType(QStringLiteral("简体字收费"), QStringLiteral("50"), in);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->inAmount);
    EXPECT_EQ(r->message, QStringLiteral("「简」不能儲存, 請改用繁體中文字."));

    r = checkChargeType(QStringLiteral("遲到"), QStringLiteral("五十"), in);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->inAmount);
    EXPECT_EQ(r->message, QStringLiteral("費用: '五十' 不是有效的數字."));

    r = checkChargeType(QStringLiteral("遲到"), QStringLiteral("-50"), in);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, QStringLiteral("費用必須在 0.00 至 100000.00 之間."));

    ASSERT_FALSE(checkChargeType(QStringLiteral("遲到"), QStringLiteral("1,050.5"), in).has_value());
    EXPECT_EQ(fromBig5(in.description), "遲到");
    EXPECT_FLOAT_EQ(in.amount, 1050.5f);
}

TEST_F(SettingDatabase, ChangingAChargeTypeRevaluesEveryChargeOfIt)
{
    ChargeTypeInput in;
    ASSERT_FALSE(checkChargeType(QStringLiteral("遺失支票"), QStringLiteral("150"), in));
    ASSERT_TRUE(changeChargeType(db, types[0].id, in));

    const ChargeTypeBook book(db);
    queltCursor<Punish> charges(&db);
    ASSERT_EQ(charges.select(), 3);
    int ofType0 = 0;
    do {
        if (charges->punishment == types[0].id) {
            ++ofType0;  // settled and open alike
            EXPECT_FLOAT_EQ(book.amount(charges->punishment), 150);
            EXPECT_EQ(book.description(charges->punishment), QStringLiteral("遺失支票"));
        }
    } while (charges.next());
    EXPECT_EQ(ofType0, 2);
    EXPECT_EQ(readChargeTypes(db)[0].description, QStringLiteral("遺失支票"));
    EXPECT_EQ(readChargeTypes(db).size(), 8u);
}

TEST_F(SettingDatabase, RemovingAChargeTypeRemovesItsWorkerAndSubcontractCharges)
{
    const RemovedCharges removed = removeChargeType(db, types[0].id);
    EXPECT_EQ(removed.workerCharges, 2);
    EXPECT_EQ(removed.subcontractCharges, 1);

    // Only type 1's charges are left, and the list keeps its order.
    EXPECT_EQ(countOf("Punish"), 1);
    EXPECT_EQ(countOf("SourcePunish"), 1);
    const std::vector<ChargeType> left = readChargeTypes(db);
    ASSERT_EQ(left.size(), 7u);
    EXPECT_EQ(left[0].id, types[1].id);
    EXPECT_EQ(left[6].id, types[7].id);

    // A second removal of the same id finds nothing and touches nothing.
    const RemovedCharges again = removeChargeType(db, types[0].id);
    EXPECT_EQ(again.workerCharges + again.subcontractCharges, 0);
    EXPECT_EQ(readChargeTypes(db).size(), 7u);
    ChargeTypeInput in;
    ASSERT_FALSE(checkChargeType(QStringLiteral("x"), QStringLiteral("1"), in));
    EXPECT_FALSE(changeChargeType(db, types[0].id, in));
    db.commit();
    EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
}

TEST_F(SettingDatabase, ChargesOfARemovedTypeReadAsPlaceholderAndCountNothing)
{
    // As an older database may hold them: the type removed under its charges.
    {
        queltCursor<Punishment> p(&db, dbCursorForUpdate);
        p.select();
        ASSERT_TRUE(p.seek(types[1].id));
        p.remove();
    }
    // The freed id may be given to a record of another table; the book must
    // not take that record for a charge type.
    for (int i = 0; i < 5; ++i) {
        Company c;
        c.name = "X";
        queltCursor<Company>(&db, dbCursorForUpdate).insert(c);
    }
    const ChargeTypeBook book(db);
    queltCursor<SourcePunish> charges(&db);
    ASSERT_EQ(charges.select(), 2);
    float total = 0;
    QStringList shown;
    do {
        total += book.amount(charges->punishment);
        shown << book.description(charges->punishment);
    } while (charges.next());
    EXPECT_FLOAT_EQ(total, 120);  // type 0 only
    EXPECT_TRUE(shown.contains(removedChargeTypeText()));
    EXPECT_FALSE(book.contains(types[1].id));
    EXPECT_FALSE(book.contains(dbReference<Punishment>()));
    EXPECT_EQ(book.description(dbReference<Punishment>()), removedChargeTypeText());
}

}  // namespace
