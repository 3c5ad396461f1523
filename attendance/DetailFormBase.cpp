// The store's headers before Qt's (their METHOD macro).
#include "queltDatabase.h"

#include "DetailFormBase.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "DatabasePaperStore.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "commonDialogs.h"

namespace {

// Turns `grid` into a single title row with one column per name; `widths` must have at least as
// many entries as `names`.
void titles(TStringGrid* grid, const QStringList& names, const std::vector<int>& widths)
{
    grid->setColCount(int(names.size()));
    grid->setRowCount(1);
    for (int c = 0; c < int(names.size()); ++c) {
        grid->setCell(c, 0, names[c]);
        grid->setColWidth(c, widths[c]);
    }
}

}  // namespace

// Builds the controls both detail windows share, at the positions in `at`. The subclass supplies
// its layout and print hook.
DetailFormBase::DetailFormBase(QWidget* owner, queltDatabase& db, const Layout& at,
                               const std::function<void(TPrintPreviewForm&)>& printJob)
    : FormBase(owner, QStringLiteral("詳細工作報告"), at.width, at.height), db_(db), printJob_(printJob)
{
    label("hkidLabel", QStringLiteral("身份證號碼:"), at.hkidLabel, at.captionAlign);
    hkid = edit("hkid", at.hkid);
    label("nameLabel", QStringLiteral("姓名:"), at.nameLabel, at.captionAlign);
    name = edit("name", at.name);
    label("yearLabel", QStringLiteral("年份:"), at.yearLabel, at.captionAlign);
    year = edit("year", at.year);
    label("monthLabel", QStringLiteral("月份:"), at.monthLabel, at.captionAlign);
    month = edit("month", at.month);
    // The head is display only: read-only and out of the focus chain, so Tab and the keyboard stay
    // on the grids and buttons.
    for (QLineEdit* e : {hkid, name, year, month}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    workingDay = label("workingDay", QStringLiteral("上班記錄:"), at.workingDay);
    // The figure labels start at zero; the window that fills the grids rewrites them.
    prePayment = label("prePayment", QStringLiteral("預先支付金額: 0"), at.prePayment);
    punishment = label("punishment", QStringLiteral("雜項費用: 0"), at.punishment);
    totalAmount = label("totalAmount", QStringLiteral("應支付金額: 0:"), at.totalAmount);

    workGrid = control<TStringGrid>("workGrid", at.workGrid);
    payGrid = control<TStringGrid>("payGrid", at.payGrid);
    punishGrid = control<TStringGrid>("punishGrid", at.punishGrid);
    // Within the 600 pixels of the narrower window, beside a scroll bar: the
    // amounts are seen without scrolling sideways.
    titles(payGrid, {QString(), QStringLiteral("地盤"), QStringLiteral("形容"), QStringLiteral("費用")},
           {1, 160, 300, 100});
    // Column 0 is 1 pixel wide, so the identifier it carries is practically hidden. 1 + 460 + 100
    // = 561 pixels, the same as the pay grid's 1 + 160 + 300 + 100.
    titles(punishGrid, {QString(), QStringLiteral("雜項"), QStringLiteral("費用")}, {1, 460, 100});

    const auto pushButton = [this](const char* objectName, const QString& text, const QRect& place) {
        QPushButton* b = control<QPushButton>(objectName, place);
        b->setText(text);
        return b;
    };
    removeWork = pushButton("removeWork", QStringLiteral("刪除工作記錄"), at.removeWork);
    removePay = pushButton("removePay", QStringLiteral("刪除預先支付"), at.removePay);
    removePunish = pushButton("removePunish", QStringLiteral("刪除雜項費用"), at.removePunish);
    // Through the virtual handlers: each window removes from its own tables.
    connect(removeWork, &QPushButton::clicked, this, [this] { removeWorkClick(); });
    connect(removePay, &QPushButton::clicked, this, [this] { removePayClick(); });
    connect(removePunish, &QPushButton::clicked, this, [this] { removePunishClick(); });

    // The F11 key and the print button share this one action, so both end in printActionExecute.
    printAction = action("printAction", QStringLiteral("列印 F11"), Qt::Key_F11, [this] { printActionExecute(); });
    NoAction = cancelAction("NoAction", QStringLiteral("關閉 Esc"));
    button("soPrint", printAction, at.soPrint);
    button("NoButton", NoAction, at.NoButton);
}

DetailFormBase::~DetailFormBase() = default;

void DetailFormBase::removeSelected(TStringGrid* grid, const QString& question,
                                    const std::function<QString(quint32)>& remove)
{
    const int row = grid->currentRow();
    // Row 0 is the title row; a current row below 1 means nothing usable is selected, and no
    // question is asked.
    if (row < 1)
        return;
    if (!askYesNo(question, this))
        return;
    // The identifier is read only after the user answers yes; an identifier of 0 means the row
    // carries no record.
    const quint32 id = grid->rowId(row);
    if (id == 0)
        return;
    // A non-empty text from `remove` is the failure to show; the row then stays, so the grid still
    // matches the store.
    if (const QString why = remove(id); !why.isEmpty()) {
        showMessage(why, this);
        return;
    }
    // The row goes only after the store removal returned no failure, so no refill of the grid is
    // needed.
    grid->removeRow(row);
    changed = true;
}

QString DetailFormBase::selectedName(const TStringGrid* grid)
{
    return grid->cell(1, grid->currentRow());
}

void DetailFormBase::printActionExecute()
{
    DatabasePaperStore paper(db_);
    // The preview gets the database-backed paper store only while db_ is open, otherwise null.
    TPrintPreviewForm preview(this, db_.isOpen() ? &paper : nullptr);
    // The page is added before present, so the preview opens on a laid-out document; printJob_
    // decides what present does with it.
    addPrintPage(preview);
    preview.present(printJob_);
}

void DetailFormBase::addPrintPage(TPrintPreviewForm& preview)
{
    PrintDocument& doc = preview.document();
    // A document without a grid yet is a fresh preview: the margins are set and it is cleared. In
    // a batch, later details only start a new page and keep the first page's margins.
    if (doc.gridCount() == 0) {
        doc.setMargins(QMarginsF(11, 11, 11, 5));
        doc.clear();
    } else {
        doc.newPage();
    }
    QFont title;
    title.setPointSize(14);
    title.setBold(true);
    // The title is drawn at (300, 60) in 14-point bold. It is printTitle when one is set,
    // otherwise it is built from the texts of the year and month boxes.
    doc.drawText(300, 60,
                 !printTitle.isEmpty() ? printTitle
                                       : year->text() + QStringLiteral("年") + month->text() + QStringLiteral("月工人出糧報表"),
                 PrintDocument::canvasFont(title));
    QFont regular;
    regular.setPointSize(12);
    const QFont body = PrintDocument::canvasFont(regular);
    // The head lines sit at y 90, 110 and 130, 20 units apart; the label texts already carry their
    // own captions and amounts.
    doc.drawText(60, 90, QStringLiteral("身份證號碼: ") + hkid->text() + QStringLiteral("   姓名: ") + name->text(), body);
    doc.drawText(60, 110, prePayment->text() + QStringLiteral("   ") + punishment->text() + QStringLiteral("   ") +
                              workingDay->text(),
                 body);
    doc.drawText(60, 130, totalAmount->text(), body);
    // Borders are switched on before the grid, which starts at y 150 below the last text line.
    doc.setCellBorders(true);
    // The page keeps a copy: in a batch the grid is refilled for the next
    // worker while the preview may still lay this page out again.
    preview.drawGrid(60, 150, preview.keptGrid(*workGrid), -1);
}
