// Every number box of every window, saved with a number below its range,
// one above it, an amount a 4-byte real cannot keep to the cent, and
// letters: each is refused with a message that names the box's field, the
// window stays open, and nothing is stored.
#include "AttendanceTestSupport.h"

#include "OwnerCompany.h"
#include "settingsRules.h"

#include <functional>

#include <QLineEdit>
#include <QRadioButton>

#include "TAdjustForm.h"
#include "THurtForm.h"
#include "TIncomeForm.h"
#include "TOTForm.h"
#include "TPlaceForm.h"
#include "TPrePaymentForm.h"
#include "TSettingForm.h"
#include "TSettingPunishmentForm.h"
#include "TSourceForm.h"
#include "TStringGrid.h"
#include "TWorkForm.h"
#include "TWorkerForm.h"

namespace {

const QString owner = QStringLiteral("東方建築工程有限公司");

// Saves through the window's F4 action; true when it closed with OK.
bool saved(FormBase& form, QAction* save)
{
    form.setResult(mrCancel);
    save->trigger();
    return form.result() == mrOK;
}

// One box: where it is, how its window saves (true when the save went
// through) and the field its messages name.
struct Box {
    QString window;
    QLineEdit* box;
    QString field;
    std::function<bool()> save;
    bool cents = true;  // an amount shown with two decimals
    QString good;       // a text the box takes
};

class NumberBoxes : public AttendanceDatabase {
protected:
    const char* fileName() const override { return "number-boxes.mem"; }
    void SetUp() override
    {
        frameTables();  // the settings window reads the owner company's name
        AttendanceDatabase::SetUp();
        Company c;
        c.name = texts.big5("東方工程");
        queltCursor<Company>(&db, dbCursorForUpdate).insert(c);
        chargeType("遲到", 50);
        db.commit();
    }

    // What a refused save must leave alone.
    std::vector<int> stored()
    {
        std::vector<int> counts = {countRecords<Worker>(db),    countRecords<Place>(db),       countRecords<Income1>(db),
                                   countRecords<PrePayment>(db), countRecords<Punishment>(db), countRecords<Work>(db),
                                   countRecords<OutSource>(db),  countRecords<OutSourceDone>(db),
                                   countRecords<Adjust>(db),     countRecords<Hurt>(db),       countRecords<Setting>(db)};
        return counts;
    }
};

TEST_F(NumberBoxes, EveryBoxRefusesOutOfRangeUnkeptAndLettersNamingItsField)
{
    TWorkerForm workerForm(nullptr, db, owner);
    workerForm.hkid->setText(QStringLiteral("A123456(3)"));
    workerForm.name->setText(QStringLiteral("新工人"));
    TPlaceForm place(nullptr, db);
    place.name->setText(QStringLiteral("將軍澳"));
    TIncomeForm income(nullptr);
    TPunishmentForm chargeForm(nullptr);
    chargeForm.description->setText(QStringLiteral("遲到"));
    TSettingForm settings(nullptr, db);
    settings.companyName->setText(owner);
    TPrePaymentForm advance(nullptr);
    TAdjustForm adjust(nullptr);
    THurtForm hurt(nullptr);
    TSourceForm job(nullptr, db, owner);
    {
        std::vector<dbReference<Place>> refs;
        QStringList names;
        allPlaces(db, refs, names);
        job.setPlaces(refs, names, 0);
    }
    job.description->setText(QStringLiteral("外牆"));
    job.unitCost->setText(QStringLiteral("50"));
    job.total->setText(QStringLiteral("10"));
    TSourceForm completion(nullptr, db, owner);
    completion.setCompleting(1e9, QDate(2000, 1, 1));  // the box's own range is checked first
    completion.show();  // the completion group shows with its window
    TOTForm overtime(nullptr);

    TWorkForm sheet(nullptr, db, owner);
    {
        std::vector<dbReference<Place>> refs;
        QStringList names;
        allPlaces(db, refs, names);
        sheet.setPlaces(refs, names);
    }
    sheet.setWorker(worker);
    sheet.ot->setChecked(true);
    auto clickFirstDay = [&] {
        for (int row = 1; row <= 6; ++row)
            for (int col = 0; col < 7; ++col)
                if (sheet.monthGrid->cell(col, row) == QStringLiteral("1")) {
                    const int before = countRecords<Work>(db);
                    sheet.monthGridSelectCell(col, row);
                    return countRecords<Work>(db) > before;
                }
        ADD_FAILURE() << "no day 1";
        return false;
    };
    // The calculator computes on Enter in the rate box; a refused box
    // leaves the result as it was.
    auto calculate = [&] {
        overtime.result->setText(QStringLiteral("0"));
        overtime.rateReturnPressed();
        return overtime.result->text() != QStringLiteral("0");
    };

    std::vector<Box> boxes = {
        {"工人", workerForm.salary, "日薪金額", [&] { return workerForm.YesActionExecute(); }, true, "800"},
        {"工人", workerForm.holiday, "假期日數", [&] { return workerForm.YesActionExecute(); }, true, "7"},
        {"地盤", place.amount, "承造金額", [&] { return place.YesActionExecute(); }, true, "1250000.5"},
        {"已收之糧金", income.amount, "金額", [&] { return income.YesActionExecute(); }, true, "1500"},
        {"雜費", chargeForm.amount, "費用", [&] { return saved(chargeForm, chargeForm.YesAction); }, true, "50"},
        {"預付金額", advance.amount, "金額", [&] { return saved(advance, advance.YesAction); }, true, "500"},
        {"薪金調整", adjust.salary, "薪金金額", [&] { return adjust.saveActionExecute(); }, true, "850"},
        {"工傷資料", hurt.companyAmount, "公司賠償金額", [&] { return hurt.saveActionExecute(); }, true, "1200"},
        {"工傷資料", hurt.insuranceAmount, "保險公司賠償金額", [&] { return hurt.saveActionExecute(); }, true, "3000"},
        {"外判", job.unitCost, "單額", [&] { return saved(job, job.YesAction); }, true, "50"},
        {"外判", job.total, "數量", [&] { return saved(job, job.YesAction); }, true, "10"},
        {"外判", completion.completeTotal, "完成數量", [&] { return saved(completion, completion.YesAction); }, true, "4"},
        {"加班", overtime.hour, "加班小時", calculate, false, "2"},
        {"加班", overtime.rate, "日計比率", calculate, false, "1.5"},
        {"工作紀錄", sheet.otDay, "加班日數", clickFirstDay, false, "0.375"},
    };
    for (int i = 0; i < settingFieldCount; ++i) {
        const NumberField f = settingNumberField(i);
        boxes.push_back({"設定", settings.fieldEdits[i], f.name, [&] { return saved(settings, settings.YesAction); }, f.cents,
                         f.whole ? "7" : "5"});
    }
    for (Box& b : boxes)
        b.box->setText(b.good);

    // Below the range, above it, an amount whose cents a 4-byte real loses
    // (refused by the range where the range ends first), and letters.
    const char* bad[] = {"-5", "1e12", "12345678.91", "七"};
    const std::vector<int> before = stored();
    for (const Box& b : boxes) {
        for (const char* text : bad) {
            SCOPED_TRACE((b.window + QStringLiteral(" ") + b.field + QStringLiteral(" ") + QString::fromUtf8(text))
                             .toStdString());
            seam.clear();
            b.box->setText(QString::fromUtf8(text));
            EXPECT_FALSE(b.save());
            ASSERT_EQ(seam.messages().size(), 1) << seam.messages().join('|').toStdString();
            const QString message = seam.messages().first();
            EXPECT_TRUE(message.startsWith(b.field + QStringLiteral(":")) || message.startsWith(b.field + QStringLiteral("必須")))
                << message.toStdString();
            if (std::string_view(text) == "七")
                EXPECT_TRUE(message.contains(QStringLiteral("不是有效的數字"))) << message.toStdString();
            else if (std::string_view(text) == "12345678.91" && b.cents && !message.contains(QStringLiteral("必須")))
                EXPECT_TRUE(message.contains(QStringLiteral("不能準確儲存"))) << message.toStdString();
            else  // the range, or for whole days first their fraction
                EXPECT_TRUE(message.contains(QStringLiteral("必須")) || message.contains(QStringLiteral("不是整數")))
                    << message.toStdString();
            EXPECT_EQ(stored(), before);
        }
        b.box->setText(b.good);
    }

    // With good texts every window saves (so the refusals above were the
    // boxes', not something else's).
    seam.clear();
    for (const Box& b : boxes) {
        SCOPED_TRACE((b.window + QStringLiteral(" ") + b.field).toStdString());
        EXPECT_TRUE(b.save()) << seam.messages().join('|').toStdString();
    }
    // The amounts whose cents a 4-byte real loses are named with the
    // nearest it keeps.
    seam.clear();
    place.amount->setText(QStringLiteral("12,345,678.91"));
    EXPECT_FALSE(place.YesActionExecute());
    EXPECT_EQ(seam.messages(),
              QStringList{QStringLiteral("承造金額: 12345678.91 不能準確儲存, 最接近可儲存的金額是 12345679.00.")});
    seam.clear();
    place.amount->setText(QStringLiteral("1234567.89"));
    EXPECT_FALSE(place.YesActionExecute());
    EXPECT_EQ(seam.messages(),
              QStringList{QStringLiteral("承造金額: 1234567.89 不能準確儲存, 最接近可儲存的金額是 1234567.88.")});
    seam.clear();
    job.unitCost->setText(QStringLiteral("1000"));
    job.total->setText(QStringLiteral("100000"));  // a job worth 100,000,000
    EXPECT_FALSE(saved(job, job.YesAction));
    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("工作總額 (數量 × 單額) 不能超過 10000000.00.")});
    db.rollback();
}

}  // namespace
