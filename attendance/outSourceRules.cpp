/*
 * Holds the outsourced jobs' messages, number fields, row texts and label texts, and decides what
 * a completion does. planCompletion checks its refusals in a fixed order (date, excess, not
 * positive) before it picks full or partial. SourceSums adds open jobs from the same rounded
 * values the rows show, while completed jobs add their unrounded product.
 */
#include "outSourceRules.h"

#include "numberText.h"
#include "officeDate.h"

QString outSourceText::tooMuch(double remaining)
{
    // What is open may all be completed: "not more than", never "less than".
    return QStringLiteral("完成數量不能多過 ") + formatNumber(remaining) + QStringLiteral(".");
}

QString outSourceText::beforeGiven(const QDate& given)
{
    return QStringLiteral("完成日期不能早過工作日期 ") + officeDateText(given) + QStringLiteral(".");
}

QString outSourceText::deleteQuestion(const QString& description)
{
    return QStringLiteral("刪除") + description + QStringLiteral("嗎?");
}

const NumberField& jobUnitCostField()
{
    static const NumberField f{QStringLiteral("單額"), 0, 1000000, true, false, true};
    return f;
}

const NumberField& jobQuantityField()
{
    static const NumberField f{QStringLiteral("數量"), 0, 1000000, true, false, true};
    return f;
}

const NumberField& completedQuantityField()
{
    static const NumberField f{QStringLiteral("完成數量"), 0, 1000000, true, false, true};
    return f;
}

std::optional<QString> jobValueRefusal(double unitCost, double total)
{
    // The product is compared unrounded: 1,000,000 × 10 is exactly the limit and passes, and
    // anything above it is refused.
    if (unitCost * total <= maxJobValue)
        return std::nullopt;
    return QStringLiteral("工作總額 (數量 × 單額) 不能超過 %1.").arg(formatNumber(maxJobValue));
}

CompletionPlan planCompletion(double remaining, double typed, const QDate& given, const QDate& done)
{
    CompletionPlan plan;
    if (given.isValid() && done.isValid() && done < given) {
        plan.message = outSourceText::beforeGiven(given);
        return plan;
    }
    // Checked before the cent tolerance: 10.005 of 10 is more than is open.
    if (typed > remaining) {
        plan.message = outSourceText::tooMuch(remaining);
        return plan;
    }
    // Written as a negation so that a NaN quantity is refused along with 0 and negative ones.
    if (!(typed > 0)) {
        plan.message = outSourceText::notPositive;
        return plan;
    }
    // Within a cent below counts as full, and the plan then records the job's remaining quantity,
    // not the typed one: 9.995 of 10 stores 10 and removes the job.
    if (amountsEqual(typed, remaining)) {
        plan.kind = Completion::full;
        plan.quantity = remaining;
        return plan;
    }
    plan.kind = Completion::partial;
    plan.quantity = typed;
    // For example, completing 4 of 10 leaves 6 open.
    plan.remainingAfter = remaining - typed;
    return plan;
}

QStringList jobRowTexts(const QString& date, const QString& placeName, const QString& description, double unitCost,
                        double total)
{
    return {date, placeName, description, formatNumber(unitCost), formatNumber(total), formatNumber(total * unitCost)};
}

void SourceSums::addOpenJob(double unitCost, double total)
{
    // Each term is rounded as its row shows it, so 3 × 3.333 adds 10.00 rather than 9.999, and the
    // label matches the summed column.
    openQuantity += shownMoney(total);
    openValue += shownMoney(total * unitCost);
}

void SourceSums::addDoneJob(double unitCost, double total)
{
    // Completed values are summed unrounded, unlike open ones.
    doneValue += total * unitCost;
}

QString totalJobLabel(double quantity) { return QStringLiteral("總外判工作總數: ") + formatNumber(quantity); }
QString totalAmountLabel(double value) { return QStringLiteral("總承判金額: ") + formatNumber(value); }
QString doneAmountLabel(double value) { return QStringLiteral("總未出糧之金額: ") + formatNumber(value); }
QString sourcePrePaymentLabel(double advances) { return QStringLiteral("預先支付金額: ") + formatNumber(advances); }
QString sourcePunishmentLabel(double charges) { return QStringLiteral("雜項費用: ") + formatNumber(charges); }
