/*
 * Compares the Setting record's contribution brackets with the figures built into the program,
 * applies those figures, or remembers a declined offer in the MpfFiguresOffer record.
 * mpfFiguresOfferDue decides whether to ask, mpfFiguresOfferQuestion words the question, and
 * answerMpfFiguresOffer stores the answer; each reads only the first selected Setting record. A
 * decline holds only while both the kept and the offered figures still match, so editing the
 * brackets or changing todaysMpfFigures brings the question back.
 */
#include "mpfFigures.h"

#include "numberText.h"
#include "queltCursor.h"

namespace {

// Splits the answer record into its kept and offered halves, so that each half can be compared
// with operator== as a whole.
MpfFigures kept(const MpfFiguresOffer& o)
{
    return {o.keptBelowAmount, o.keptBelowPercent, o.keptBetweenAmount, o.keptBetweenPercent, o.keptMoreValue};
}

MpfFigures offered(const MpfFiguresOffer& o)
{
    return {o.offeredBelowAmount, o.offeredBelowPercent, o.offeredBetweenAmount, o.offeredBetweenPercent,
            o.offeredMoreValue};
}

// "7100.00 以下 0%, 30000.00 以下 5%, 以上 $1500.00"
QString bracketsText(const MpfFigures& f)
{
    return QStringLiteral("%1 以下 %2%, %3 以下 %4%, 以上 $%5")
        .arg(formatNumber(f.belowAmount), plainNumber(f.belowPercent), formatNumber(f.betweenAmount),
             plainNumber(f.betweenPercent), formatNumber(f.moreValue));
}

}  // namespace

MpfFigures todaysMpfFigures() { return {7100, 0, 30000, 5, 1500}; }

MpfFigures mpfFiguresOf(const Setting& s)
{
    return {s.belowAmount, s.belowPercent, s.betweenAmount, s.betweenPercent, s.moreValue};
}

Setting withTodaysMpfFigures(Setting s)
{
    const MpfFigures f = todaysMpfFigures();
    s.belowAmount = f.belowAmount;
    s.belowPercent = f.belowPercent;
    s.betweenAmount = f.betweenAmount;
    s.betweenPercent = f.betweenPercent;
    // moreAmount takes the between amount, 30000, as the label of the top line; MpfFigures does
    // not compare it.
    s.moreAmount = f.betweenAmount;
    s.moreValue = f.moreValue;
    return s;
}

bool mpfFiguresOfferDue(dbDatabase& db)
{
    MpfFigures current;
    {
        queltCursor<Setting> setting(&db);
        // Without a Setting record there is nothing to offer, so the start-up does not ask.
        if (setting.select() == 0)
            return false;
        current = mpfFiguresOf(*setting.get());
    }
    if (current == todaysMpfFigures())
        return false;
    queltCursor<MpfFiguresOffer> answer(&db);
    // The figures differ and no answer has been remembered yet, so the question is asked.
    if (answer.select() == 0)
        return true;
    // Exact float equality works here because the kept figures were copied from the same Setting
    // fields they are now compared with.
    return !(kept(*answer.get()) == current && offered(*answer.get()) == todaysMpfFigures());
}

QString mpfFiguresOfferQuestion(dbDatabase& db)
{
    MpfFigures current;
    queltCursor<Setting> setting(&db);
    // Without a Setting record, the question shows all-zero brackets.
    if (setting.select() > 0)
        current = mpfFiguresOf(*setting.get());
    return QStringLiteral("強積金設定 (每月入息 %1) 跟現行法例不同.\n"
                          "現行: 7100.00 以下僱員不用供款, 7100.00 至 30000.00 以下供款 5%, "
                          "30000.00 或以上定額供款 $1500.00.\n"
                          "以現行數字更新強積金設定嗎? (選「否」保留現有設定, 設定不變便不再詢問.)")
        .arg(bracketsText(current));
}

void answerMpfFiguresOffer(dbDatabase& db, bool apply)
{
    if (apply) {
        queltCursor<Setting> setting(&db, dbCursorForUpdate);
        if (setting.select() == 0)
            return;
        *setting.get() = withTodaysMpfFigures(*setting.get());
        setting.update();
        // Applying the figures records no answer, because once the Setting record matches today's
        // figures mpfFiguresOfferDue already returns false.
        return;
    }
    MpfFigures current;
    {
        queltCursor<Setting> setting(&db);
        if (setting.select() == 0)
            return;
        current = mpfFiguresOf(*setting.get());
    }
    const MpfFigures today = todaysMpfFigures();
    MpfFiguresOffer o;
    o.keptBelowAmount = current.belowAmount;
    o.keptBelowPercent = current.belowPercent;
    o.keptBetweenAmount = current.betweenAmount;
    o.keptBetweenPercent = current.betweenPercent;
    o.keptMoreValue = current.moreValue;
    o.offeredBelowAmount = today.belowAmount;
    o.offeredBelowPercent = today.belowPercent;
    o.offeredBetweenAmount = today.betweenAmount;
    o.offeredBetweenPercent = today.betweenPercent;
    o.offeredMoreValue = today.moreValue;
    queltCursor<MpfFiguresOffer> answer(&db, dbCursorForUpdate);
    // The first decline inserts the record. Later declines overwrite the first selected record, so
    // the table keeps a single answer.
    if (answer.select() == 0) {
        answer.insert(o);
        return;
    }
    *answer.get() = o;
    answer.update();
}

QString mpfFiguresInUseText(dbDatabase& db)
{
    queltCursor<Setting> setting(&db);
    if (setting.select() == 0)
        return QStringLiteral("強積金: 沒有設定.");
    const MpfFigures f = mpfFiguresOf(*setting.get());
    const QString used = QStringLiteral("強積金按每月入息: ") + bracketsText(f);
    if (f == todaysMpfFigures())
        return used + QStringLiteral(" (現行法例數字)");
    return used + QStringLiteral(" (跟現行法例不同, 可在設定按「現行強積金數字」更新)");
}
