// detail_screenshot: shows the two detail windows of a salary row (a
// worker's and a subcontract worker's) filled with a sample month, and
// saves each as a PNG file, printing the paths.
//
// Usage: detail_screenshot OUTPUT_FOLDER   (run by
// scripts/screenshot-detail.sh). Not a test: it checks nothing. The windows
// are filled through their controls, as their fillers do, so no store is
// opened.
#include <cstdio>

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"
#include "queltDatabase.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include "TSourceDetailForm.h"
#include "TStringGrid.h"
#include "TWorkDetailForm.h"
#include "../ui/Screenshot.h"

namespace {

void fillGrid(TStringGrid* grid, const QStringList& titles, const std::vector<int>& widths,
              const std::vector<QStringList>& rows)
{
    grid->setColCount(int(titles.size()));
    grid->setRowCount(1);
    for (int c = 0; c < int(titles.size()); ++c) {
        grid->setCell(c, 0, titles[c]);
        grid->setColWidth(c, widths[c]);
    }
    for (const QStringList& texts : rows) {
        const int row = grid->appendRow();
        for (int c = 0; c < texts.size(); ++c)
            grid->setCell(c, row, texts[c]);
    }
    grid->setFixedRows(rows.empty() ? 0 : 1);
}

// The same sample month in either window.
template <class Form>
void fill(Form& form, const QString& workLine, const QStringList& workTitles, const std::vector<int>& workWidths,
          const std::vector<QStringList>& work)
{
    form.hkid->setText(QStringLiteral("A123456(7)"));
    form.name->setText(QStringLiteral("陳大文"));
    form.year->setText(QStringLiteral("2024"));
    form.month->setText(QStringLiteral("3"));
    form.workingDay->setText(workLine);
    form.prePayment->setText(QStringLiteral("預先支付金額: 1,000.00"));
    form.punishment->setText(QStringLiteral("雜項費用: 50.00"));
    form.totalAmount->setText(QStringLiteral("應支付金額: 8,950.00"));
    fillGrid(form.workGrid, workTitles, workWidths, work);
    fillGrid(form.payGrid, {QString(), QStringLiteral("地盤"), QStringLiteral("形容"), QStringLiteral("費用")},
             {1, 160, 300, 100},
             {{"11", QStringLiteral("啟德發展區1L號地盤"), QStringLiteral("借糧"), QStringLiteral("1,000.00")}});
    fillGrid(form.punishGrid, {QString(), QStringLiteral("雜項"), QStringLiteral("費用")}, {1, 600, 100},
             {{"12", QStringLiteral("遲到"), QStringLiteral("50")}});
    form.workGrid->setCurrentRow(2);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: detail_screenshot OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    queltDatabase db;

    TWorkDetailForm work(nullptr, db);
    std::vector<QStringList> days;
    for (int d : {1, 2, 4, 5, 6, 7, 8, 11, 12, 13})
        days.push_back({QString::number(100 + d), QString::number(d), QStringLiteral("啟德發展區1L號地盤"),
                        QStringLiteral("1")});
    fill(work, QStringLiteral("上班記錄: 10 日   日薪: 1,000.00   總糧金: 10,000.00"),
         {QString(), QStringLiteral("日"), QStringLiteral("地盤"), QStringLiteral("工作日")}, {1, 100, 360, 100}, days);
    saveScreenshot(work, out.filePath(QStringLiteral("work-detail.png")));
    work.hide();

    TSourceDetailForm source(nullptr, db);
    fill(source, QStringLiteral("總糧金: 10,000.00"),
         {QString(), QStringLiteral("日"), QStringLiteral("地盤"), QStringLiteral("形容"), QStringLiteral("單價"),
          QStringLiteral("數量"), QStringLiteral("總額")},
         {1, 50, 200, 200, 70, 80, 100},
         {{"21", "10", QStringLiteral("將軍澳日出康城第九期"), QStringLiteral("外牆"), "50", "100", "5,000.00"},
          {"22", "29", QStringLiteral("將軍澳日出康城第九期"), QStringLiteral("天台"), "50", "100", "5,000.00"}});
    saveScreenshot(source, out.filePath(QStringLiteral("source-detail.png")));
    return 0;
}
