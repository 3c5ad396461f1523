// The store's headers before Qt's (their METHOD macro).
#include "exception.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "workerRemoval.h"

#include "TWorkerSearchForm.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include "DatabasePaperStore.h"
#include "TPrintPreviewForm.h"
#include "TStringGrid.h"
#include "TWorkerForm.h"
#include "commonDialogs.h"
#include "help.h"
#include "windowKeys.h"

std::function<void(TPrintPreviewForm&)> TWorkerSearchForm::previewJob;
WorkSheetFactory TWorkerSearchForm::workSheetFactory;

namespace {

constexpr int gridColumns = 11;
const struct {
    const char* title;
    int width;
} columns[gridColumns] = {
    {"ID", 1},        {"身份證號碼", 100}, {"名稱", 150}, {"學徒編號", 150}, {"工人類別", 100}, {"地址", 150},
    {"平安綠咭", 100}, {"平安銀咭", 100},   {"工資", 70},  {"入職 ", 50},     {"年齡", 50},
};
constexpr int firstNumberColumn = 8;  // salary, year of joining and age

// Numbers stand right-aligned, 5 pixels from the right edge.
class NumberCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        option->rect.adjust(0, 0, -4, 0);
    }
};

constexpr int barRowHeight = 24;
constexpr int barRowStep = 30;
constexpr int panelHeight = 52;
constexpr int minimumListWidth = 1024;

// Lays the search bar out left to right, a caption and its field together,
// starting a new row where the pair would pass the bar's width (that of the
// smallest window), so that every criterion shows on any screen.
class BarLayout {
public:
    BarLayout(QWidget* bar, int width) : bar_(bar), width_(width) {}
    void newRow()
    {
        y_ += barRowStep;
        x_ = 8;
    }
    // The caption of the field of `fieldWidth` that follows.
    QLabel* caption(const char* objectName, const QString& text, int fieldWidth)
    {
        auto* l = new QLabel(text, bar_);
        l->setObjectName(QString::fromLatin1(objectName));
        const int w = l->fontMetrics().horizontalAdvance(text) + 6;
        if (x_ > 8 && x_ + w + 2 + fieldWidth > width_)
            newRow();
        l->setGeometry(x_, y_, w, barRowHeight);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        x_ += w + 2;
        return l;
    }
    template <class W>
    W* field(W* w, const char* objectName, int width)
    {
        if (x_ > 8 && x_ + width > width_)
            newRow();
        w->setObjectName(QString::fromLatin1(objectName));
        w->setGeometry(x_, y_, width, barRowHeight);
        x_ += width + 12;
        return w;
    }
    int bottom() const { return y_ + barRowHeight + 8; }

private:
    QWidget* bar_;
    int width_;
    int x_ = 8;
    int y_ = 8;
};

QStringList allYesNo() { return {QStringLiteral("所有"), QStringLiteral("是"), QStringLiteral("否")}; }
QStringList allHasNot() { return {QStringLiteral("所有"), QStringLiteral("有"), QStringLiteral("無")}; }

}  // namespace

TWorkerSearchForm::TWorkerSearchForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany,
                                     bool pickerMode)
    : FormBase(owner, QStringLiteral("工人列表"), minimumListWidth, 700), db_(db), ownerCompany_(ownerCompany)
{
    // A list window, not a fixed dialog: it opens maximised.
    setMinimumSize(minimumListWidth, 500);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowState(Qt::WindowMaximized);

    searchBar_ = new QWidget(this);
    searchBar_->setObjectName(QStringLiteral("searchBar"));
    BarLayout bar(searchBar_, minimumListWidth - 8);
    auto listOf = [this](const QStringList& items) {
        auto* c = new QComboBox(searchBar_);
        c->addItems(items);
        return c;
    };
    bar.caption("hkidLabel", QStringLiteral("身份證號碼:"), 100);
    hkid = bar.field(new QLineEdit(searchBar_), "hkid", 100);
    makeUpperCase(hkid);
    bar.caption("nameLabel", QStringLiteral("名稱:"), 100);
    name = bar.field(new QLineEdit(searchBar_), "name", 100);
    bar.caption("studentNoLabel", QStringLiteral("學徒編號:"), 100);
    studentNo = bar.field(new QLineEdit(searchBar_), "studentNo", 100);
    makeUpperCase(studentNo);
    bar.caption("categoryLabel", QStringLiteral("工人類別:"), 110);
    category = bar.field(listOf(QStringList{QStringLiteral("所有")} + workerCategoryNames()), "category", 110);
    bar.caption("sortByLabel", QStringLiteral("排序:"), 80);
    sortBy = bar.field(listOf({QStringLiteral("身份證"), QStringLiteral("名稱")}), "sortBy", 80);
    auto* search = action("searchAction", QStringLiteral("尋找"), {}, [this] { searchButtonClick(); });
    searchButton = bar.field(new QPushButton(search->text(), searchBar_), "searchButton", 64);
    connect(searchButton, &QPushButton::clicked, search, &QAction::trigger);
    auto* refresh = action("refreshAction", QStringLiteral("清除"), {}, [this] { refreshButtonClick(); });
    refreshButton = bar.field(new QPushButton(refresh->text(), searchBar_), "refreshButton", 64);
    connect(refreshButton, &QPushButton::clicked, refresh, &QAction::trigger);

    bar.newRow();  // the lists
    bar.caption("badLabel", QStringLiteral("黑名單:"), 64);
    bad = bar.field(listOf(allYesNo()), "bad", 64);
    bar.caption("marriedLabel", QStringLiteral("己婚:"), 64);
    married = bar.field(listOf(allYesNo()), "married", 64);
    bar.caption("addressLabel", QStringLiteral("地址:"), 64);
    address = bar.field(listOf(allHasNot()), "address", 64);
    bar.caption("greenLabel", QStringLiteral("平安綠咭:"), 64);
    green = bar.field(listOf(allHasNot()), "green", 64);
    bar.caption("silverLabel", QStringLiteral("平安銀咭:"), 64);
    silver = bar.field(listOf(allHasNot()), "silver", 64);
    bar.caption("artCertLabel", QStringLiteral("師傅牌:"), 64);
    artCert = bar.field(listOf(allHasNot()), "artCert", 64);
    bar.caption("safeCertLabel", QStringLiteral("督員牌:"), 64);
    safeCert = bar.field(listOf(allHasNot()), "safeCert", 64);
    bar.caption("art2CertLabel", QStringLiteral("中工牌:"), 64);
    art2Cert = bar.field(listOf(allHasNot()), "art2Cert", 64);
    bar.caption("shipCertLabel", QStringLiteral("吊船牌:"), 64);
    shipCert = bar.field(listOf(allHasNot()), "shipCert", 64);

    bar.caption("salaryFromLabel", QStringLiteral("工資 由:"), 70);
    salaryFrom = bar.field(new QLineEdit(searchBar_), "salaryFrom", 70);
    bar.caption("salaryToLabel", QStringLiteral("至:"), 70);
    salaryTo = bar.field(new QLineEdit(searchBar_), "salaryTo", 70);
    bar.caption("enterFromLabel", QStringLiteral("入職年份 由:"), 60);
    enterFrom = bar.field(new QLineEdit(searchBar_), "enterFrom", 60);
    bar.caption("enterToLabel", QStringLiteral("至:"), 60);
    enterTo = bar.field(new QLineEdit(searchBar_), "enterTo", 60);
    bar.caption("ageFromLabel", QStringLiteral("出生年份 由:"), 60);
    ageFrom = bar.field(new QLineEdit(searchBar_), "ageFrom", 60);
    bar.caption("ageToLabel", QStringLiteral("至:"), 60);
    ageTo = bar.field(new QLineEdit(searchBar_), "ageTo", 60);
    searchBar_->setGeometry(0, 0, width(), bar.bottom());

    for (QLineEdit* e : {hkid, name, studentNo, salaryFrom, salaryTo, enterFrom, enterTo, ageFrom, ageTo}) {
        setOwnEnter(e);
        connect(e, &QLineEdit::returnPressed, this, [this] { searchButtonClick(); });
    }
    connect(sortBy, &QComboBox::currentIndexChanged, this, [this] {
        if (!refreshing_)
            searchButtonClick();
    });

    grid = new TStringGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    setUpGrid();
    connect(grid, &TStringGrid::gridDoubleClicked, this, [this](int, int row) { gridDblClick(row); });

    actionPanel = new QWidget(this);
    actionPanel->setObjectName(QStringLiteral("actionPanel"));
    insertAction = action("insertAction", QStringLiteral("加入 F2"), Qt::Key_F2, [this] { insertActionExecute(); });
    updateAction = action("updateAction", QStringLiteral("更改 F3"), Qt::Key_F3, [this] { updateActionExecute(); });
    deleteAction = action("deleteAction", QStringLiteral("刪除 F4"), Qt::Key_F4, [this] { deleteActionExecute(); });
    auto* printWorker = action("printWorkerAction", QStringLiteral("個別列印"), {}, [this] { printWorkerButtonClick(); });
    helpAction = FormBase::helpAction("helpAction", [] { showHelpTopic(6); });
    closeAction = action("closeAction", QStringLiteral("關閉 Esc"), Qt::Key_Escape, [this] { closeWith(mrCancel); });
    printAction = action("printAction", QStringLiteral("列印 F11"), Qt::Key_F11, [this] { printActionExecute(); });
    workAction = action("workAction", QStringLiteral("上班 F5"), Qt::Key_F5, [this] { workActionExecute(); });
    int x = 8;
    auto panelButton = [this, &x](const char* objectName, QAction* bound) {
        auto* b = new QPushButton(bound->text(), actionPanel);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setGeometry(x, 8, 96, 36);
        b->setEnabled(bound->isEnabled());
        connect(b, &QPushButton::clicked, bound, &QAction::trigger);
        connect(bound, &QAction::enabledChanged, b, &QPushButton::setEnabled);
        x += 102;
        return b;
    };
    panelButton("insertButton", insertAction);
    panelButton("updateButton", updateAction);
    panelButton("deleteButton", deleteAction);
    printWorkerButton = panelButton("printWorkerButton", printWorker);
    panelButton("workButton", workAction);
    panelButton("printButton", printAction);
    panelButton("helpButton", helpAction);
    panelButton("closeButton", closeAction);

    if (pickerMode) {
        // The work sheet's picker: choosing is the only action.
        actionPanel->hide();
        for (QAction* a : {insertAction, updateAction, deleteAction, printAction, workAction, printWorker})
            a->setEnabled(false);
    }

    {
        const QSignalBlocker quiet(sortBy);
        sortBy->setCurrentIndex(0);
    }
    refreshButtonClick(true);
    chosenWorker = dbReference<Worker>();
}

TWorkerSearchForm::~TWorkerSearchForm() = default;

void TWorkerSearchForm::resizeEvent(QResizeEvent* event)
{
    FormBase::resizeEvent(event);
    const int w = event->size().width();
    const int h = event->size().height();
    searchBar_->setGeometry(0, 0, w, searchBar_->height());
    const int panel = actionPanel->isHidden() ? 0 : panelHeight;
    grid->setGeometry(4, searchBar_->height(), w - 8, h - searchBar_->height() - panel - 4);
    actionPanel->setGeometry(0, h - panelHeight, w, panelHeight);
}

void TWorkerSearchForm::setUpGrid()
{
    grid->setColCount(gridColumns);
    grid->setRowCount(1);
    for (int c = 0; c < gridColumns; ++c) {
        grid->setCell(c, 0, QString::fromUtf8(columns[c].title));
        grid->setColWidth(c, columns[c].width);
    }
    auto* numbers = new NumberCellDelegate(grid);
    for (int c = firstNumberColumn; c < gridColumns; ++c)
        grid->setItemDelegateForColumn(c, numbers);
}

WorkerCriteria TWorkerSearchForm::criteria() const
{
    WorkerCriteria c;
    c.hkid = hkid->text();
    c.name = name->text();
    c.studentNo = studentNo->text();
    c.category = category->currentIndex();
    c.bad = bad->currentIndex();
    c.married = married->currentIndex();
    c.address = address->currentIndex();
    c.green = green->currentIndex();
    c.silver = silver->currentIndex();
    c.artCert = artCert->currentIndex();
    c.safeCert = safeCert->currentIndex();
    c.art2Cert = art2Cert->currentIndex();
    c.shipCert = shipCert->currentIndex();
    c.salaryFrom = salaryFrom->text();
    c.salaryTo = salaryTo->text();
    c.enterFrom = enterFrom->text();
    c.enterTo = enterTo->text();
    c.ageFrom = ageFrom->text();
    c.ageTo = ageTo->text();
    c.sortBy = sortBy->currentIndex();
    return c;
}

dbReference<Worker> TWorkerSearchForm::rowWorker(int row) const
{
    if (row < 1 || row >= grid->rowCount())
        return dbReference<Worker>();
    bool ok = false;
    const uint id = grid->cell(0, row).toUInt(&ok);
    return ok ? dbReference<Worker>(oid_t(id)) : dbReference<Worker>();
}

int TWorkerSearchForm::selectedRow() const
{
    const int row = grid->currentRow();
    return row >= 1 && row < grid->rowCount() ? row : -1;
}

void TWorkerSearchForm::writeRow(int row, const Worker& w)
{
    const QStringList texts = workerRowTexts(w, workerNow());
    for (int c = 0; c < texts.size(); ++c)
        grid->setCell(c + 1, row, texts[c]);
}

void TWorkerSearchForm::guarded(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const dbException& e) {
        db_.rollback();
        showMessage(QStringLiteral("資料庫錯誤: %1").arg(QString::fromUtf8(e.what())), this);
    }
}

void TWorkerSearchForm::searchButtonClick(bool quiet)
{
    bool found = true;
    guarded([this, &found] {
        WorkerSearch search;
        const QString refusal = search.build(criteria());
        if (!refusal.isEmpty()) {
            showMessage(refusal, this);
            return;  // the grid keeps the previous result
        }
        grid->setRowCount(1);
        grid->setFixedRows(0);
        queltCursor<Worker> workers(&db_);
        if (workers.select(search.query) > 0) {
            do {
                if (!search.matches(*workers.get()))
                    continue;
                const int row = grid->appendRow();
                grid->setCell(0, row, QString::number(workers.getOid()));
                writeRow(row, *workers.get());
            } while (workers.next());
        }
        grid->setFixedRows(grid->rowCount() > 1 ? 1 : 0);
        // A picker searches inside its opener's transaction (the work
        // sheet's), which its opener alone may end.
        if (!actionPanel->isHidden())
            db_.commit();
        found = grid->rowCount() > 1;
    });
    // Said after the commit: the box waits for the user, and the search
    // must not hold its transaction open meanwhile.
    if (!found && !quiet)
        showMessage(QStringLiteral("沒有資料."), this);
}

void TWorkerSearchForm::refreshButtonClick(bool quiet)
{
    refreshing_ = true;
    for (QLineEdit* e : {hkid, name, studentNo, salaryFrom, salaryTo, enterFrom, enterTo, ageFrom, ageTo})
        e->clear();
    for (QComboBox* c : {category, bad, married, address, green, silver, artCert, safeCert, art2Cert, shipCert, sortBy})
        c->setCurrentIndex(0);
    refreshing_ = false;
    searchButtonClick(quiet);
}

void TWorkerSearchForm::gridDblClick(int row)
{
    if (row < 1 || row >= grid->rowCount())
        return;
    if (!actionPanel->isHidden()) {
        grid->setCurrentRow(row);
        updateActionExecute();
        return;
    }
    chosenWorker = rowWorker(row);
    closeWith(mrOK);
}

void TWorkerSearchForm::insertActionExecute()
{
    guarded([this] {
        if (addWorker(this, db_, ownerCompany_)) {
            // Kept even when the search below refuses its criteria.
            db_.commit();
            searchButtonClick(true);
        }
    });
}

void TWorkerSearchForm::updateActionExecute()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    guarded([this, row] {
        const dbReference<Worker> ref = rowWorker(row);
        if (!changeWorker(this, db_, ref, ownerCompany_))
            return;
        queltCursor<Worker> workers(&db_);
        if (workers.find(ref))
            writeRow(row, *workers.get());
        db_.commit();
    });
}

void TWorkerSearchForm::deleteActionExecute()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    if (!askYesNo(QStringLiteral("刪除") + grid->cell(2, row) + QStringLiteral("嗎?"), this))
        return;
    guarded([this, row] {
        removeWorkerRecords(db_, rowWorker(row));
        db_.commit();
        searchButtonClick(true);
    });
}

void TWorkerSearchForm::printActionExecute()
{
    if (actionPanel->isHidden())
        return;
    guarded([this] {
        DatabasePaperStore paper(db_);
        TPrintPreviewForm preview(this, &paper);
        int width = 0;
        for (int c = 0; c < grid->colCount(); ++c)
            width += grid->colWidth(c);
        if (width > 701)
            preview.document().setOrientation(QPageLayout::Landscape);
        preview.document().setCellBorders(true);
        preview.drawHeading(ownerCompany_, QStringLiteral("工人列表"), QString());
        preview.drawGrid(50, 150, *grid, 7);
        if (previewJob)
            previewJob(preview);
        else
            preview.exec();
        db_.commit();  // the paper chosen in the preview
    });
}

void TWorkerSearchForm::printWorkerButtonClick()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    guarded([this, row] {
        printWorker(this, db_, rowWorker(row), ownerCompany_);
        db_.commit();
    });
}

void TWorkerSearchForm::workActionExecute()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    if (!workSheet_) {
        bool anyPlace = false;
        guarded([this, &anyPlace] {
            queltCursor<Place> places(&db_);
            anyPlace = places.select() > 0;
        });
        if (!anyPlace) {
            showMessage(QStringLiteral("請先加入地盤."), this);
            return;
        }
        if (!workSheetFactory) {
            showMessage(QStringLiteral("無法使用這功能."), this);
            return;
        }
        workSheet_ = workSheetFactory(this, db_, ownerCompany_);
    }
    const dbReference<Worker> worker = rowWorker(row);
    int result = mrCancel;
    guarded([&] {
        result = workSheet_->showFor(worker);
        // All the sheet wrote is kept or dropped together.
        if (result == mrOK)
            db_.commit();
        else
            db_.rollback();
    });
}

int openWorkerSearchWindow(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
{
    TWorkerSearchForm form(owner, db, ownerCompany);
    return form.exec();
}

dbReference<Worker> pickWorker(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
{
    TWorkerSearchForm form(owner, db, ownerCompany, true);
    return form.exec() == mrOK ? form.chosenWorker : dbReference<Worker>();
}
