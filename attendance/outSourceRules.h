// The outsourced jobs' rules, apart from the window: what completing part of
// a job does, the texts of a job row and of the five summary labels, and the
// window's messages.
//
// A job's value is its remaining quantity times its unit amount; sums are
// taken over the values as the grid shows them (two decimals), so that the
// labels agree with the rows. Pure functions; any thread.
#pragma once

#include "numberText.h"  // shownMoney

#include <optional>

#include <QDate>
#include <QString>
#include <QStringList>

namespace outSourceText {
inline const QString noSourceWorker = QStringLiteral("請先選擇判工.");
inline const QString noPlace = QStringLiteral("請先加入地盤.");
inline const QString choosePlace = QStringLiteral("請選擇地盤.");
inline const QString notPositive = QStringLiteral("完成數量必須大過 0.");
inline const QString noOpenJob = QStringLiteral("沒有未完成的工作, 不能加金額.");
// The refusal of a completion above what is open.
QString tooMuch(double remaining);
// The refusal of a completion dated before the job was given.
QString beforeGiven(const QDate& given);
// The delete question.
QString deleteQuestion(const QString& description);
}  // namespace outSourceText

enum class Completion {
    refuse,   // `message` says why; nothing is written
    full,     // the job is done: one completed record of `quantity`, the job removed
    partial,  // one completed record of `quantity`, the job keeps `remainingAfter`
};

struct CompletionPlan {
    Completion kind = Completion::refuse;
    QString message;
    double quantity = 0;
    double remainingAfter = 0;
};

// The job dialog's number boxes: the unit amount ("單額") and the quantity
// ("數量") each above 0 and at most 1,000,000, kept to the cent as the grid
// shows them; the completed quantity ("完成數量") likewise.
const NumberField& jobUnitCostField();
const NumberField& jobQuantityField();
const NumberField& completedQuantityField();
// A job is worth at most this (quantity × unit amount).
constexpr double maxJobValue = 10000000;
// The refusal of a job worth more, or nothing.
std::optional<QString> jobValueRefusal(double unitCost, double total);

// Completing `typed` of a job whose open quantity is `remaining`. A quantity
// above what is open is refused even when it is within a cent of it
// (10.005 of 10); one within a cent below counts as the whole (9.995 of 10
// records the job's 10). A quantity of 0 or below is refused: it would
// record nothing done, or add to the job. With both dates given, a
// completion dated before the job (`done` before `given`) is refused.
CompletionPlan planCompletion(double remaining, double typed, const QDate& given = {}, const QDate& done = {});

// Columns 0 to 5 of a job row: date, site, job, unit amount, quantity, value.
QStringList jobRowTexts(const QString& date, const QString& placeName, const QString& description, double unitCost,
                        double total);

// What the five labels show.
struct SourceSums {
    double openQuantity = 0;  // remaining quantities of the open jobs
    double openValue = 0;     // their values
    double doneValue = 0;     // unpaid completed jobs
    double advances = 0;      // open advances, every date
    double charges = 0;       // open charges, every date
    // Adds an open job as its row shows it.
    void addOpenJob(double unitCost, double total);
    void addDoneJob(double unitCost, double total);
};

QString totalJobLabel(double quantity);
QString totalAmountLabel(double value);
QString doneAmountLabel(double value);
QString sourcePrePaymentLabel(double advances);
QString sourcePunishmentLabel(double charges);
