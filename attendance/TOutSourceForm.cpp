// The store's headers before Qt's (their METHOD macro).
#include "Big5Text.h"
#include "outSourceStore.h"
#include "pickerDates.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "storeGuard.h"

#include "TOutSourceForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "TDatePicker.h"
#include "TSourceForm.h"
#include "TSourceWorkerSearchForm.h"
#include "TStringGrid.h"
#include "TWorkForm.h"
#include "advanceDialogs.h"
#include "commonDialogs.h"
#include "help.h"
#include "numberText.h"
#include "sheetRules.h"

namespace {

// Captions of the head sit right-aligned against their boxes.
constexpr Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;
// The seventh column, 0 pixels wide, holds the job's object identifier; rowJob reads it.
constexpr int idColumn = 6;

// Amounts right-aligned, texts left-aligned.
class JobCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Columns 3 and up (unit amount, quantity, total and the hidden ID) are right-aligned; date,
    // site and work stay left.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment =
            Qt::AlignVCenter | (index.column() >= 3 ? Qt::AlignRight : Qt::AlignLeft);
    }
};

// Text in the store is Big5; a null pointer becomes an empty QString instead of a conversion.
QString stored(const char* big5) { return big5 ? QString::fromStdString(fromBig5(big5)) : QString(); }

}  // namespace

TOutSourceForm::TOutSourceForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
    : FormBase(owner, QStringLiteral("外判工作"), 860, 600), db_(db), ownerCompany_(ownerCompany)
{
    label("hkidLabel", QStringLiteral("判工身份證號碼:"), {8, 12, 120, 26}, captionAlign);
    hkid = edit("hkid", {132, 12, 150, 26});
    label("nameLabel", QStringLiteral("姓名:"), {286, 12, 50, 26}, captionAlign);
    name = edit("name", {340, 12, 170, 26});
    for (QLineEdit* e : {hkid, name}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    searchWorker = control<QPushButton>("searchWorker", {516, 12, 64, 26});
    searchWorker->setText(QStringLiteral("尋找"));

    sourceGrid = control<TStringGrid>("sourceGrid", {8, 48, 700, 380});
    // Column widths of 0 for ID keep the identifier out of sight while the rows still carry it.
    sourceGrid->setColCount(7);
    const char* titles[] = {"日期", "地盤", "工作", "單額", "數量", "總額", "ID"};
    const int widths[] = {80, 150, 200, 80, 80, 80, 0};
    for (int c = 0; c < 7; ++c) {
        sourceGrid->setCell(c, 0, QString::fromUtf8(titles[c]));
        sourceGrid->setColWidth(c, widths[c]);
    }
    sourceGrid->setItemDelegate(new JobCellDelegate(sourceGrid));

    struct Button {
        QPushButton** button;
        const char* name;
        const char* caption;
        const char* hint;
    };
    const Button buttons[] = {
        {&insertJob, "insertJob", "加入工作", "加入新工作"},
        {&updateJob, "updateJob", "更改工作", "更改工作"},
        {&deleteJob, "deleteJob", "刪除工作", "刪除工作"},
        {&completeJob, "completeJob", "完成工作", "完成工作"},
        {&addPrePayment, "addPrePayment", "加金額", "加入預付金額"},
        {&addPunishment, "addPunishment", "加費用", "加入雜費"},
    };
    // Buttons stack down the right from y 48 every 42 pixels (34 high plus an 8-pixel gap), so the
    // sixth starts at 48 + 5 × 42 = 258.
    int y = 48;
    for (const Button& b : buttons) {
        *b.button = control<QPushButton>(b.name, {716, y, 136, 34});
        (*b.button)->setText(QString::fromUtf8(b.caption));
        (*b.button)->setToolTip(QString::fromUtf8(b.hint));
        y += 42;
    }

    // The totals show zero until a worker is chosen and refreshLabels runs.
    totalJob = label("totalJob", totalJobLabel(0), {8, 436, 300, 24});
    totalJob->setToolTip(QStringLiteral("顯示判給此人, 未完成之總數"));
    totalAmount = label("totalAmount", totalAmountLabel(0), {316, 436, 300, 24});
    totalAmount->setToolTip(QStringLiteral("(顯示判給此人, 未完成之總額)"));
    doneAmount = label("doneAmount", doneAmountLabel(0), {8, 464, 300, 24});
    doneAmount->setToolTip(QStringLiteral("(顯示判給此人, 完成了之總額)"));
    prePayment = label("prePayment", sourcePrePaymentLabel(0), {8, 492, 300, 24});
    punishment = label("punishment", sourcePunishmentLabel(0), {316, 492, 300, 24});

    YesAction = action("YesAction", QStringLiteral("儲存 F4"), Qt::Key_F4, [this] { closeWith(mrOK); });
    NoAction = cancelAction("NoAction", QStringLiteral("取消 Esc"));
    helpAction = FormBase::helpAction("helpAction", [] { showHelpTopic(11); });
    button("helpButton", helpAction, {400, 548, 140, 36});
    button("YesButton", YesAction, {552, 548, 140, 36});
    button("NoButton", NoAction, {704, 548, 140, 36});

    connect(searchWorker, &QPushButton::clicked, this, &TOutSourceForm::searchWorkerClick);
    connect(insertJob, &QPushButton::clicked, this, &TOutSourceForm::insertJobClick);
    connect(updateJob, &QPushButton::clicked, this, &TOutSourceForm::updateJobClick);
    connect(deleteJob, &QPushButton::clicked, this, &TOutSourceForm::deleteJobClick);
    connect(completeJob, &QPushButton::clicked, this, &TOutSourceForm::completeJobClick);
    connect(addPrePayment, &QPushButton::clicked, this, &TOutSourceForm::addPrePaymentClick);
    connect(addPunishment, &QPushButton::clicked, this, &TOutSourceForm::addPunishmentClick);
    // A double click anywhere in the grid edits the selected job, the same as the update button.
    connect(sourceGrid, &TStringGrid::gridDoubleClicked, this, [this](int, int) { updateJobClick(); });
    searchWorker->setFocus();
}

TOutSourceForm::~TOutSourceForm() = default;

// Converts the ID cell of `row` into a reference; selectedJobRow treats a null result as a row
// without a job.
dbReference<OutSource> TOutSourceForm::rowJob(int row) const
{
    return dbReference<OutSource>(oid_t(sourceGrid->rowId(row, idColumn)));
}

int TOutSourceForm::selectedJobRow() const
{
    const int row = sourceGrid->currentRow();
    // Returns -1 for the title row, a row out of range or a row whose ID gives a null reference.
    // Every handler treats -1 as nothing selected and returns silently.
    return row >= 1 && row < sourceGrid->rowCount() && !rowJob(row).isNull() ? row : -1;
}

void TOutSourceForm::setWorker(dbReference<SourceWorker> worker)
{
    // The worker is stored before any store read, so refreshJobs below lists this worker's jobs.
    // If the cursor no longer finds the worker, the head keeps its previous texts.
    currentWorker = worker;
    guardedStoreWork(db_, this, [this] {
        queltCursor<SourceWorker> workers(&db_);
        if (const SourceWorker* w = workers.find(currentWorker)) {
            hkid->setText(stored(w->hkid));
            name->setText(stored(w->name));
        }
    });
    refreshJobs();
}

void TOutSourceForm::refreshJobs(dbReference<OutSource> keep)
{
    // The grid is cut back to the title row, and that row stays unfixed unless at least one job
    // row is appended.
    sourceGrid->setRowCount(1);
    sourceGrid->setFixedRows(0);
    // With no worker the grid stays empty and the labels are left as they are.
    if (currentWorker.isNull())
        return;
    guardedStoreWork(db_, this, [&] {
        int keepRow = -1;
        for (const JobRow& r : openJobs(db_, currentWorker)) {
            const int row = sourceGrid->appendRow();
            const QStringList texts = r.texts();
            for (int c = 0; c < texts.size(); ++c)
                sourceGrid->setCell(c, row, texts[c]);
            sourceGrid->setCell(idColumn, row, QString::number(r.ref.getOid()));
            // After an insert or update the same job is selected again; keepRow stays -1 when
            // `keep` is not among the open jobs, and then no row is selected.
            if (r.ref == keep)
                keepRow = row;
        }
        if (sourceGrid->rowCount() > 1)
            sourceGrid->setFixedRows(1);
        if (keepRow > 0)
            sourceGrid->setCurrentRow(keepRow);
    });
    // The labels are refreshed after the guarded block, whether or not the job listing succeeded.
    refreshLabels();
}

void TOutSourceForm::refreshLabels()
{
    guardedStoreWork(db_, this, [this] {
        const SourceSums s = sourceSums(db_, currentWorker);
        totalJob->setText(totalJobLabel(s.openQuantity));
        totalAmount->setText(totalAmountLabel(s.openValue));
        doneAmount->setText(doneAmountLabel(s.doneValue));
        prePayment->setText(sourcePrePaymentLabel(s.advances));
        punishment->setText(sourcePunishmentLabel(s.charges));
    });
}

bool TOutSourceForm::havePlaces()
{
    // The places are reloaded on every job action, so places added since the window opened are
    // offered. An empty list is reported and stops the action.
    places_.clear();
    placeNames_.clear();
    guardedStoreWork(db_, this, [this] { allPlaces(db_, places_, placeNames_); });
    if (places_.empty()) {
        showMessage(outSourceText::noPlace, this);
        return false;
    }
    return true;
}

void TOutSourceForm::prepare(TSourceForm& form, dbReference<Place> place)
{
    // With no place given, the first place is preselected. With a place given, its index in
    // places_ is used, or -1 when it is no longer listed: a job on the third place gets 2.
    int current = places_.empty() ? -1 : 0;
    if (!place.isNull()) {
        current = -1;
        for (std::size_t i = 0; i < places_.size(); ++i)
            if (places_[i] == place)
                current = int(i);
    }
    form.setPlaces(places_, placeNames_, current);
    // The job form shows the same worker head as this window.
    form.hkid->setText(hkid->text());
    form.name->setText(name->text());
}

void TOutSourceForm::searchWorkerClick()
{
    dbReference<SourceWorker> chosen;
    // The picker runs inside the store guard; a cancelled pick leaves `chosen` null, and the
    // current worker stays.
    guardedStoreWork(db_, this, [&] { chosen = pickSourceWorker(this, db_, ownerCompany_); });
    if (chosen.isNull())
        return;
    setWorker(chosen);
}

void TOutSourceForm::insertJobClick()
{
    // A job needs a worker; the focus goes to the search button so the clerk can pick one.
    if (currentWorker.isNull()) {
        showMessage(outSourceText::noSourceWorker, this);
        searchWorker->setFocus();
        return;
    }
    if (!havePlaces())
        return;
    TSourceForm form(this, db_, ownerCompany_);
    prepare(form, {});
    form.transDate->setValue(QDateTime::currentDateTime());
    if (form.exec() != mrOK)
        return;
    dbReference<OutSource> added;
    guardedStoreWork(db_, this, [&] {
        QString why;
        // The leading :: calls the store's free function, not this window's slot of the same name.
        added = ::insertJob(db_, currentWorker,
                            {form.transDate->value(), form.chosenPlace(), form.description->text(),
                             form.unitCostValue(), form.totalValue()},
                            &why);
        // A null result with an empty reason is shown as nothing. refreshJobs(added) then selects
        // the new job, or no row when the insert failed.
        if (added.isNull() && !why.isEmpty())
            showMessage(why, this);
    });
    refreshJobs(added);
}

// Reads the job again from the store instead of the grid's texts. If the job is gone, the grid is
// refilled so the stale row disappears, and false stops the caller. `read` optionally receives the
// job, which completion needs for its total and date.
bool TOutSourceForm::prepareWithJob(TSourceForm& form, dbReference<OutSource> ref, JobRow* read)
{
    JobRow job;
    bool found = false;
    guardedStoreWork(db_, this, [&] { found = readJob(db_, ref, job); });
    if (!found) {
        refreshJobs();
        return false;
    }
    prepare(form, job.place);
    form.transDate->setValue(shownDate(job.transDate));
    form.description->setText(job.description);
    form.unitCost->setText(formatNumber(job.unitCost));
    form.total->setText(formatNumber(job.total));
    if (read)
        *read = job;
    return true;
}

void TOutSourceForm::updateJobClick()
{
    const int row = selectedJobRow();
    if (row < 0)
        return;
    if (!havePlaces())
        return;
    const dbReference<OutSource> ref = rowJob(row);
    TSourceForm form(this, db_, ownerCompany_);
    if (!prepareWithJob(form, ref))
        return;
    if (form.exec() != mrOK)
        return;
    // Whether updateJob succeeds or fails, the grid is reloaded from the store and the edited job
    // selected again.
    guardedStoreWork(db_, this, [&] {
        QString why;
        if (!::updateJob(db_, ref,
                         {form.transDate->value(), form.chosenPlace(), form.description->text(),
                          form.unitCostValue(), form.totalValue()},
                         &why) &&
            !why.isEmpty())
            showMessage(why, this);
    });
    refreshJobs(ref);
}

void TOutSourceForm::deleteJobClick()
{
    const int row = selectedJobRow();
    if (row < 0)
        return;
    // The question names column 2, the job's work description.
    if (!askYesNo(outSourceText::deleteQuestion(sourceGrid->cell(2, row)), this))
        return;
    guardedStoreWork(db_, this, [&] { ::deleteJob(db_, rowJob(row)); });
    // Refilled without `keep`: the deleted row is gone, so no row is selected.
    refreshJobs();
}

void TOutSourceForm::completeJobClick()
{
    const int row = selectedJobRow();
    if (row < 0)
        return;
    if (!havePlaces())
        return;
    const dbReference<OutSource> ref = rowJob(row);
    TSourceForm form(this, db_, ownerCompany_);
    JobRow job;
    if (!prepareWithJob(form, ref, &job))
        return;
    // Completion defaults to today. setCompleting gets the job's own total and start date, which
    // the form uses for the completing entry.
    form.completeDate->setValue(QDateTime::currentDateTime());
    form.setCompleting(job.total, shownDate(job.transDate).date());
    if (form.exec() != mrOK)
        return;
    QString message;
    guardedStoreWork(db_, this, [&] {
        // completeJob returns a result whose message is kept and shown only after the grid is
        // refilled, so the grid already reflects the change behind the message.
        message = ::completeJob(db_, ref, form.completeTotalValue(), form.completeDate->value()).message;
    });
    refreshJobs(ref);
    if (!message.isEmpty())
        showMessage(message, this);
}

void TOutSourceForm::addPrePaymentClick()
{
    if (currentWorker.isNull()) {
        showMessage(sheetText::noWorker, this);
        searchWorker->setFocus();
        return;
    }
    // An advance needs an open job, because it is recorded against that job's place.
    if (sourceGrid->rowCount() <= 1) {
        showMessage(outSourceText::noOpenJob, this);
        return;
    }
    const int row = selectedJobRow();
    if (row < 0)
        return;
    JobRow job;
    bool found = false;
    // The job is read again only to get its place; if it has vanished, nothing is asked.
    guardedStoreWork(db_, this, [&] { found = readJob(db_, rowJob(row), job); });
    if (!found)
        return;
    bool written = false;
    guardedStoreWork(db_, this, [&] { written = addSourcePrePayment(this, db_, currentWorker, job.place); });
    // An advance changes the sums but no job row, so only the labels are refreshed.
    if (written)
        refreshLabels();
}

void TOutSourceForm::addPunishmentClick()
{
    if (currentWorker.isNull()) {
        showMessage(sheetText::noWorker, this);
        searchWorker->setFocus();
        return;
    }
    bool written = false;
    // A charge is tied to the worker alone, so it needs neither an open job nor a place.
    guardedStoreWork(db_, this, [&] { written = addSourcePunishment(this, db_, currentWorker); });
    if (written)
        refreshLabels();
}

// The window is modal; its exec result goes back to the command table.
int openOutSourceWindow(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
{
    TOutSourceForm form(owner, db, ownerCompany);
    return form.exec();
}
