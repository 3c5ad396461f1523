// The store's headers before Qt's (their METHOD macro).
#include "Big5Text.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "sheetStore.h"
#include "storeGuard.h"
#include "workerQuery.h"

#include "TWorkForm.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include "TOTForm.h"
#include "TPlaceSearchForm.h"
#include "TStringGrid.h"
#include "TWorkerSearchForm.h"
#include "advanceDialogs.h"
#include "commonDialogs.h"
#include "help.h"
#include "numberBox.h"
#include "numberText.h"
#include "windowKeys.h"

namespace {

// The grid has 14 columns: the first seven show day numbers and the other seven, 0 pixels wide,
// hold each day's stored value. A day in column c keeps its value in column c + 7 on the same row.
constexpr int dayColumns = 7;
constexpr int dayWidth = 92;
constexpr int dayHeight = 56;
// These are the captions of the title row, with Sunday in column 0.
const char* const weekDays[dayColumns] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
constexpr Qt::Alignment captionAlign = Qt::AlignRight | Qt::AlignVCenter;

// Paints a calendar day: its colour, its number in large type and what it
// holds in small type beneath, and a frame round the day the keyboard is on.
class DayCellDelegate : public QStyledItemDelegate {
public:
    // The grid is the delegate's QObject parent. The delegate keeps the grid so it can read the
    // value column beside each day.
    explicit DayCellDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    // The model's row 0 is the grid's row 1, because the title row is the header, so each index is
    // shifted by one to reach cell(). Hidden value columns are never painted.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int col = index.column();
        const int row = index.row() + 1;
        if (col >= dayColumns)
            return;
        const QString day = grid_->cell(col, row);
        const QString value = grid_->cell(col + dayColumns, row);
        // dayColours turns the stored value into a fill and a text colour. A day without a fill
        // takes the palette's base colour, so empty days look like plain cells.
        const DayColours colours = dayColours(value);
        painter->save();
        const QRect r = option.rect;
        painter->fillRect(r, colours.filled ? colours.fill : option.palette.base().color());
        painter->setPen(QColor(0xC0, 0xC0, 0xC0));
        // Shrinking by one pixel keeps the grey frame inside the cell, so neighbouring frames do
        // not overdraw each other.
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        if (!day.isEmpty()) {
            painter->setPen(colours.text);
            QFont big = option.font;
            big.setPointSizeF(big.pointSizeF() * 1.4);
            big.setBold(true);
            const QString name = dayCodeName(value);
            // With no name for the value, the number is centred alone. Otherwise the number goes
            // in the upper band and the name in the lower one. For a 56-pixel cell the number
            // spans top+2 to bottom-22 (32 pixels) and the name spans top+28 to bottom-2 (26
            // pixels).
            if (name.isEmpty()) {
                painter->setFont(big);
                painter->drawText(r, Qt::AlignCenter, day);
            } else {
                painter->setFont(big);
                painter->drawText(r.adjusted(0, 2, 0, -r.height() / 2 + 6), Qt::AlignCenter, day);
                QFont small = option.font;
                small.setPointSizeF(small.pointSizeF() * 0.9);
                painter->setFont(small);
                painter->drawText(r.adjusted(0, r.height() / 2, 0, -2), Qt::AlignCenter, name);
            }
        }
        // The keyboard frame is drawn only while the grid has focus, so it disappears when focus
        // moves to a button or box.
        if (grid_->currentIndex() == index && grid_->hasFocus()) {
            QPen frame(QColor(0x00, 0x3C, 0xB4));
            frame.setWidth(3);
            painter->setPen(frame);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r.adjusted(2, 2, -2, -2));
        }
        painter->restore();
    }

private:
    TStringGrid* grid_;
};

// Converts the store's Big5 text to a QString. A null pointer gives an empty string.
QString stored(const char* big5) { return big5 ? QString::fromStdString(fromBig5(big5)) : QString(); }

}  // namespace

// The panels are built before connectSignals because the connections need every widget pointer.
// fillCalendar runs after the connections, so its move of the current cell already reaches
// showCurrentDay. No worker is set yet, so the sheet is not read here.
TWorkForm::TWorkForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
    : FormBase(owner, QStringLiteral("上班"), 870, 640), db_(db), ownerCompany_(ownerCompany)
{
    buildWorkerPanel();
    buildCalendar();
    buildDayKinds();
    buildTotals();
    buildActions();
    connectSignals();

    fillCalendar();
    monthGrid->setFocus();
}

void TWorkForm::buildWorkerPanel()
{
    label("placeLabel", QStringLiteral("地盤:"), {8, 10, 86, 26}, captionAlign);
    placeList = control<QComboBox>("placeList", {98, 10, 300, 26});
    searchPlace = control<QPushButton>("searchPlace", {404, 10, 64, 26});
    searchPlace->setText(QStringLiteral("尋找"));

    label("hkidLabel", QStringLiteral("身份證號碼:"), {8, 42, 86, 26}, captionAlign);
    hkid = edit("hkid", {98, 42, 120, 26});
    label("nameLabel", QStringLiteral("姓名:"), {222, 42, 44, 26}, captionAlign);
    name = edit("name", {270, 42, 128, 26});
    label("categoryLabel", QStringLiteral("工人類別:"), {404, 42, 70, 26}, captionAlign);
    category = control<QComboBox>("category", {478, 42, 110, 26});
    // The category box only displays the shown worker's category. Index -1 keeps it blank until
    // showWorker sets it, and it stays disabled.
    category->addItems(workerCategoryNames());
    category->setCurrentIndex(-1);
    category->setEnabled(false);
    // The ID and name boxes are filled only from the chosen worker. The name box's text is passed
    // to enterDay when a day is recorded.
    for (QLineEdit* e : {hkid, name}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    searchWorker = control<QPushButton>("searchWorker", {594, 42, 64, 26});
    searchWorker->setText(QStringLiteral("尋找"));

    label("yearLabel", QStringLiteral("年份:"), {8, 74, 86, 26}, captionAlign);
    year = edit("year", {98, 74, 70, 26});
    year->setText(QString::number(QDate::currentDate().year()));
    label("monthLabel", QStringLiteral("月份:"), {172, 74, 44, 26}, captionAlign);
    month = control<QComboBox>("month", {220, 74, 60, 26});
    // Item i is month i + 1. fillCalendar and monthGridSelectCell both rely on this when they turn
    // currentIndex() into a month.
    for (int m = 1; m <= 12; ++m)
        month->addItem(QString::number(m));
    month->setCurrentIndex(QDate::currentDate().month() - 1);
}

void TWorkForm::buildCalendar()
{
    // The starting size is 648 by 370 pixels. The height is trimmed to the header plus six weeks
    // further down.
    monthGrid = control<TStringGrid>("monthGrid", {8, 108, dayColumns * dayWidth + 4, 6 * dayHeight + 34});
    // There are seven rows: the fixed title row plus six weeks, which is enough for any month
    // layout.
    monthGrid->setColCount(2 * dayColumns);
    monthGrid->setRowCount(7);
    monthGrid->setFixedRows(1);
    for (int c = 0; c < 2 * dayColumns; ++c) {
        monthGrid->setColWidth(c, c < dayColumns ? dayWidth : 0);
        if (c < dayColumns)
            monthGrid->setCell(c, 0, QString::fromUtf8(weekDays[c]));
    }
    monthGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    monthGrid->verticalHeader()->setDefaultSectionSize(dayHeight);
    monthGrid->horizontalHeader()->setSectionsClickable(false);
    monthGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    monthGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    monthGrid->setItemDelegate(new DayCellDelegate(monthGrid));
    // Exactly the title row and six weeks: no strip of empty grid below.
    monthGrid->resize(monthGrid->width(), monthGrid->horizontalHeader()->sizeHint().height() + 6 * dayHeight +
                                              2 * monthGrid->frameWidth());
    // Mouse tracking delivers MouseMove without a pressed button. eventFilter turns those moves
    // into the hover label.
    monthGrid->setMouseTracking(true);
    // The viewport filter receives the mouse moves and the grid filter receives the key presses.
    // eventFilter tells the two apart by the watched object.
    monthGrid->viewport()->installEventFilter(this);
    monthGrid->installEventFilter(this);
    setOwnEnter(monthGrid);
}

void TWorkForm::buildDayKinds()
{
    // The day-code buttons, each with its colour: the calendar's legend.
    struct Code {
        // This holds the address of the member pointer that place() fills in.
        QRadioButton** button;
        const char* objectName;
        const char* caption;
        QRgb colour;
    };
    // The order of this table is also the digit order used by chooseByDigit and the keyboard note:
    // 0 is 休息, 7 is 加班, 9 is 醫生證明. The colours are 0xRRGGBB.
    const Code codes[] = {
        {&rest, "rest", "休息", 0xFFFFFF},
        {&halfDay, "halfDay", "半天", 0xFFFF00},
        {&oneDay, "oneDay", "一天", 0x00FF00},
        {&halfDayRest, "halfDayRest", "半天有薪假", 0xFF80FF},
        {&oneDayRest, "oneDayRest", "一天有薪假", 0xFF0000},
        {&oneDayHurt, "oneDayHurt", "一天工傷假", 0x000000},
        {&oneDayIll, "oneDayIll", "一天病假", 0x808080},
        {&ot, "ot", "加班日數:", 0x00FFFF},
        // After the overtime box: marks of their own table, not day codes.
        {&statutoryHoliday, "statutoryHoliday", "法定假日", 0xFFA040},
        {&certificate, "certificate", "醫生證明 (病假)", 0x808080},
    };
    // One exclusive group covers all ten buttons, so checking any one of them unchecks the rest.
    auto* group = new QButtonGroup(this);
    constexpr int step = 27;
    // Rows are 27 pixels apart and start at y = 108, level with the top of the calendar.
    int y = 108;
    const auto place = [&](const Code& c) {
        QLabel* swatch = label((std::string(c.objectName) + "Colour").c_str(), QString(), {672, y + 4, 18, 18});
        // The colour is padded to six hexadecimal digits, so 0xFFFF00 gives "ffff00" and 0x000000
        // gives "000000".
        swatch->setStyleSheet(QStringLiteral("background: #%1; border: 1px solid #808080;")
                                  .arg(c.colour, 6, 16, QLatin1Char('0')));
        *c.button = control<QRadioButton>(c.objectName, {696, y, 150, 26});
        (*c.button)->setText(QString::fromUtf8(c.caption));
        group->addButton(*c.button);
        y += step;
    };
    // The first eight codes, 休息 through 加班, go in one column. After the loop y = 108 + 8 × 27 =
    // 324.
    for (int i = 0; i < 8; ++i)
        place(codes[i]);
    // Row 324 is kept for the overtime box. The last two buttons skip it and land at 351 and 378,
    // and then y returns to 324 so the box and 計算 sit directly under the 加班 button.
    const int otRow = y;
    y += step;
    place(codes[8]);
    place(codes[9]);
    y = otRow;
    otDay = edit("otDay", {696, y, 64, 26});
    otDay->setText(QStringLiteral("0.25"));
    otDay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    calculateButton = control<QPushButton>("calculateButton", {766, y, 64, 26});
    calculateButton->setText(QStringLiteral("計算"));
    // 一天 is the starting choice. checkedEntry also returns oneDay when no other button is checked.
    oneDay->setChecked(true);
    // 324 + 81 = 405, which is the first free row below 醫生證明 at 378.
    y += 3 * step;
    QLabel* otherColour = label("otherColour", QString(), {672, y + 6, 18, 18});
    otherColour->setStyleSheet(QStringLiteral("background: #00ffff; border: 1px solid #808080;"));
    label("otherNote", QStringLiteral("加班或多於一個記錄"), {696, y + 2, 168, 26});
    QLabel* keys = label("keysNote",
                         QStringLiteral("鍵盤: 方向鍵移動日子, 空白鍵或 Enter 登記, 0 至 9 選擇 [休息] 至 [醫生證明]."),
                         {672, y + 30, 190, 60}, Qt::AlignLeft | Qt::AlignTop, true);
    keys->setStyleSheet(QStringLiteral("color: grey;"));
}

void TWorkForm::buildTotals()
{
    // 108 + 336 + 34 + 8 = 486, just below the calendar's starting bottom edge plus a gap of 8
    // pixels.
    const int below = 108 + 6 * dayHeight + 34 + 8;
    // Captions only until a worker is chosen.
    prePayment = label("prePayment", QStringLiteral("預先支付金額: "), {8, below, 220, 26});
    addPrePayment = control<QPushButton>("addPrePayment", {232, below, 30, 26});
    addPrePayment->setText(QStringLiteral("+"));
    addPrePayment->setToolTip(QStringLiteral("加入預付金額"));
    punishment = label("punishment", QStringLiteral("雜項費用: "), {290, below, 200, 26});
    addPunishment = control<QPushButton>("addPunishment", {494, below, 30, 26});
    addPunishment->setText(QStringLiteral("+"));
    addPunishment->setToolTip(QStringLiteral("加入雜費"));
    // These labels stay empty until refreshSheet fills the totals or the hover fills workingDay.
    firstWorkingDay = label("firstWorkingDay", QString(), {8, below + 30, 210, 26});
    secondWorkingDay = label("secondWorkingDay", QString(), {222, below + 30, 210, 26});
    totalWorkingDay = label("totalWorkingDay", QString(), {436, below + 30, 220, 26});
    workingDay = label("workingDay", QString(), {8, below + 60, 300, 26});
    QLabel* note = label("note",
                         QStringLiteral("選擇地盤, 然後尋找工人, 選擇月份, 再用滑鼠按日子,  輸入工人當日上班日數, "
                                        "就可以完成上班登記."),
                         {8, below + 88, 650, 40}, Qt::AlignLeft | Qt::AlignTop, true);
    note->setStyleSheet(QStringLiteral("color: grey;"));
}

void TWorkForm::buildActions()
{
    YesAction = action("YesAction", QStringLiteral("儲存 F4"), Qt::Key_F4, [this] {
        // The opener commits: nothing is left unsaved for the next showing.
        changed_ = false;
        closeWith(mrOK);
    });
    // Cancel goes through NoActionExecute so that it can ask before discarding written entries.
    NoAction = action("NoAction", QStringLiteral("取消 Esc"), Qt::Key_Escape, [this] { NoActionExecute(); });
    helpAction = FormBase::helpAction("helpAction", [] { showHelpTopic(9); });
    button("YesButton", YesAction, {690, 500, 160, 36});
    button("NoButton", NoAction, {690, 544, 160, 36});
    button("helpButton", helpAction, {690, 588, 160, 36});
}

void TWorkForm::connectSignals()
{
    // setPlaces and searchPlaceClick block this signal, so placeListChange runs only for the
    // user's own choice.
    connect(placeList, &QComboBox::currentIndexChanged, this, &TWorkForm::placeListChange);
    connect(searchPlace, &QPushButton::clicked, this, &TWorkForm::searchPlaceClick);
    connect(searchWorker, &QPushButton::clicked, this, &TWorkForm::searchWorkerClick);
    connect(month, &QComboBox::currentIndexChanged, this, &TWorkForm::monthChange);
    connect(calculateButton, &QPushButton::clicked, this, &TWorkForm::calculateButtonClick);
    connect(addPrePayment, &QPushButton::clicked, this, &TWorkForm::addPrePaymentClick);
    connect(addPunishment, &QPushButton::clicked, this, &TWorkForm::addPunishmentClick);
    // The clicked index is a model row, so one is added to get the grid row that
    // monthGridSelectCell expects.
    connect(monthGrid, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { monthGridSelectCell(i.column(), i.row() + 1); });
    // currentChanged fires for arrow keys and for fillCalendar's setCurrentIndex. This keeps the
    // hover label on the keyboard's day.
    connect(monthGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showCurrentDay(); });
    setDigitKeys(this, [this](int digit) { return chooseByDigit(digit); });
}

TWorkForm::~TWorkForm() = default;

void TWorkForm::setPlaces(const std::vector<dbReference<Place>>& places, const QStringList& names)
{
    // The signal is blocked so placeListChange does not run while the list is refilled;
    // currentPlace is set directly instead. An empty list gives index -1 and a null place.
    places_ = places;
    const QSignalBlocker quiet(placeList);
    placeList->clear();
    placeList->addItems(names);
    placeList->setCurrentIndex(places_.empty() ? -1 : 0);
    currentPlace = places_.empty() ? dbReference<Place>() : places_.front();
}

void TWorkForm::setWorker(dbReference<Worker> worker)
{
    // The store is read for the month already laid out. The calendar is not laid out again.
    currentWorker = worker;
    showWorker();
    refreshSheet();
}

void TWorkForm::showWorker()
{
    // If the worker is not found, the three boxes keep whatever they showed before. The category
    // index is taken from the stored number as it is.
    queltCursor<Worker> workers(&db_);
    if (const Worker* w = workers.find(currentWorker)) {
        hkid->setText(stored(w->hkid));
        name->setText(stored(w->name));
        category->setCurrentIndex(w->category);
    }
}

// The buttons are tested in table order. oneDay is not tested because it is the fallback.
DayEntry TWorkForm::checkedEntry() const
{
    if (rest->isChecked())
        return DayEntry::rest;
    if (halfDay->isChecked())
        return DayEntry::halfDay;
    if (halfDayRest->isChecked())
        return DayEntry::halfDayRest;
    if (oneDayRest->isChecked())
        return DayEntry::oneDayRest;
    if (oneDayHurt->isChecked())
        return DayEntry::oneDayHurt;
    if (oneDayIll->isChecked())
        return DayEntry::oneDayIll;
    if (ot->isChecked())
        return DayEntry::ot;
    if (statutoryHoliday->isChecked())
        return DayEntry::holiday;
    if (certificate->isChecked())
        return DayEntry::certificate;
    return DayEntry::oneDay;
}

int TWorkForm::shownYear()
{
    bool ok = false;
    // For example, " 2024 " trims to 2024. "2038", "1970" or "abc" show the message, move focus to
    // the year box and give 0.
    const int y = year->text().trimmed().toInt(&ok);
    // A stored date counts seconds from 1970 in 32 bits.
    if (!ok || y < 1971 || y > 2037) {
        showMessage(QStringLiteral("年份輸入錯誤."), this);
        year->setFocus();
        return 0;
    }
    return y;
}

// If the year is rejected, the layout, layoutYear_ and layoutMonth_ all stay as they were.
// Otherwise both the day numbers and the hidden values are cleared, and the caller reloads the
// values with refreshSheet.
void TWorkForm::fillCalendar()
{
    const int y = shownYear();
    if (y == 0)
        return;
    layoutYear_ = y;
    layoutMonth_ = month->currentIndex() + 1;
    const MonthLayout layout = monthLayout(layoutYear_, layoutMonth_);
    for (int row = 1; row <= 6; ++row)
        for (int col = 0; col < dayColumns; ++col) {
            // A 0 in the layout marks a cell outside the month, which stays blank and so cannot be
            // clicked.
            monthGrid->setCell(col, row, layout[row][col] ? QString::number(layout[row][col]) : QString());
            monthGrid->setCell(col + dayColumns, row, QString());
        }
    // The keyboard starts on today in the current month, else on the 1st.
    const QDate today = QDate::currentDate();
    const int startDay = today.year() == layoutYear_ && today.month() == layoutMonth_ ? today.day() : 1;
    int col, row;
    // dayCell gives a grid row from 1 to 6, so one is subtracted to get the model row.
    dayCell(layoutYear_, layoutMonth_, startDay, col, row);
    monthGrid->setCurrentIndex(monthGrid->model()->index(row - 1, col));
    // The delegate paints from cell text, not from model changes, so the viewport is repainted
    // explicitly.
    monthGrid->viewport()->update();
}

// The values are cleared first, so with no worker or no laid-out year the month shows uncoloured.
// In that case the advance, charge and total labels keep their previous text.
void TWorkForm::refreshSheet()
{
    for (int row = 1; row <= 6; ++row)
        for (int col = dayColumns; col < 2 * dayColumns; ++col)
            monthGrid->setCell(col, row, QString());
    if (currentWorker.isNull() || layoutYear_ == 0) {
        monthGrid->viewport()->update();
        return;
    }
    // Reading the store runs inside guardedStoreWork with this form as the owner. m.dayValue is
    // indexed by day, from 1 to the month's length.
    guardedStoreWork(db_, this, [this] {
        const SheetMonth m = readSheetMonth(db_, currentWorker, layoutYear_, layoutMonth_);
        prePayment->setText(prePaymentLabel(m.advances));
        punishment->setText(punishmentLabel(m.charges));
        for (int day = 1, n = daysInMonth(layoutYear_, layoutMonth_); day <= n; ++day) {
            int col, row;
            dayCell(layoutYear_, layoutMonth_, day, col, row);
            monthGrid->setCell(col + dayColumns, row, m.dayValue[day]);
        }
        firstWorkingDay->setText(firstWorkingDayLabel(m.totals));
        secondWorkingDay->setText(secondWorkingDayLabel(m.totals));
        totalWorkingDay->setText(totalWorkingDayLabel(m.totals));
    });
    // The hover label is refreshed because the value under the keyboard's day may have changed.
    showCurrentDay();
    monthGrid->viewport()->update();
}

// Steps: a worker is required, then the cell must be a real day, the year box must be valid, and
// the date must exist. After that the entry is written, any message is shown, and the calendar and
// sheet are refreshed.
void TWorkForm::monthGridSelectCell(int col, int row)
{
    if (currentWorker.isNull()) {
        showMessage(sheetText::noWorker, this);
        searchWorker->setFocus();
        return;
    }
    if (col < 0 || col >= dayColumns || row < 1 || row > 6)
        return;
    const QString dayText = monthGrid->cell(col, row);
    // A blank cell is padding outside the month, so clicking it does nothing.
    if (dayText.isEmpty())
        return;
    // The click takes the year box as it stands now.
    const int y = shownYear();
    if (y == 0)
        return;
    // The month comes from the combo box, not from layoutMonth_. monthChange lays out again on
    // every change, so the two match.
    const QDate day(y, month->currentIndex() + 1, dayText.toInt());
    if (!day.isValid()) {
        // 29 February of a leap year clicked after typing a year without
        // one: show the typed year's month, which has no such day.
        fillCalendar();
        refreshSheet();
        return;
    }
    const DayEntry entry = checkedEntry();
    double otDays = 0;
    // The overtime box is read only for 加班. If readNumberBox gives no value, nothing is written.
    if (entry == DayEntry::ot) {
        const auto v = readNumberBox(otDay, overtimeDaysField(), this);
        if (!v)
            return;
        otDays = *v;
    }
    QString message;
    bool written = false;
    // enterDay receives the worker's name, the site and a yes/no callback. It reports through
    // written whether it stored anything, and its returned text is the message to show.
    guardedStoreWork(db_, this, [&] {
        message = enterDay(db_, currentWorker, currentPlace, day, entry, otDays, name->text(),
                           [this](const QString& q) { return askYesNo(q, this); }, &written);
    });
    // changed_ stays set once any entry is written, even if later clicks write nothing.
    changed_ = changed_ || written;
    if (!message.isEmpty())
        showMessage(message, this);
    // A year typed since the month was laid out: show the month the click
    // went to.
    if (y != layoutYear_)
        fillCalendar();
    refreshSheet();
}

// Header, hidden columns and blank days leave the label as it was. The value comes from the hidden
// column beside the day.
void TWorkForm::monthGridMouseMove(int col, int row)
{
    if (row < 1 || row > 6 || col < 0 || col >= dayColumns)
        return;
    const QString day = monthGrid->cell(col, row);
    if (!day.isEmpty())
        workingDay->setText(workingDayLabel(day.toInt(), monthGrid->cell(col + dayColumns, row)));
}

bool TWorkForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == monthGrid->viewport() && event->type() == QEvent::MouseMove) {
        // Mouse moves are not consumed; they go on to FormBase below.
        const QModelIndex i = monthGrid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (i.isValid())
            monthGridMouseMove(i.column(), i.row() + 1);
    }
    if (watched == monthGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Any modifier other than the keypad one sends the key on to FormBase. This keeps Ctrl or
        // Alt combinations working, while keypad Enter still records a day.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return FormBase::eventFilter(watched, event);
        const int k = key->key();
        // Space and the two Enter keys are always consumed, even with no current cell, so the grid
        // does not act on them as well. Arrows and digits go on to FormBase.
        if (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter) {
            const QModelIndex i = monthGrid->currentIndex();
            if (i.isValid())
                monthGridSelectCell(i.column(), i.row() + 1);
            return true;
        }
    }
    return FormBase::eventFilter(watched, event);
}

bool TWorkForm::chooseByDigit(int digit)
{
    // The buttons follow the legend's order, so 7 checks 加班 and 9 checks 醫生證明.
    QRadioButton* buttons[] = {rest,       halfDay,  oneDay, halfDayRest,      oneDayRest,
                               oneDayHurt, oneDayIll, ot,    statutoryHoliday, certificate};
    // A digit outside 0 to 9 checks nothing and returns false.
    if (digit < 0 || digit > 9)
        return false;
    buttons[digit]->setChecked(true);
    return true;
}

void TWorkForm::showCurrentDay()
{
    const QModelIndex i = monthGrid->currentIndex();
    if (i.isValid())
        monthGridMouseMove(i.column(), i.row() + 1);
}

void TWorkForm::NoActionExecute()
{
    // The question is asked only when something was written. Answering no keeps the sheet open.
    if (changed_ && !askYesNo(QStringLiteral("放棄未儲存的改動嗎?"), this))
        return;
    // The opener rolls back: nothing is left unsaved for the next showing.
    changed_ = false;
    closeWith(mrCancel);
}

void TWorkForm::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open. Clearing changed_ afterwards stops later closing
    // paths from asking again.
    if (changed_ && !askYesNo(QStringLiteral("放棄未儲存的改動嗎?"), this)) {
        event->ignore();
        return;
    }
    changed_ = false;
    FormBase::closeEvent(event);
}

void TWorkForm::placeListChange(int index)
{
    // Index -1 from a cleared list is ignored, so the current site stays.
    if (index >= 0 && index < int(places_.size()))
        currentPlace = places_[index];
}

void TWorkForm::searchPlaceClick()
{
    // A null result means the search was cancelled, and nothing changes.
    const dbReference<Place> chosen = pickPlace(this, db_, ownerCompany_);
    if (chosen.isNull())
        return;
    currentPlace = chosen;
    {
        const QSignalBlocker quiet(placeList);
        // If the chosen site is not in the list, the combo box keeps its old entry while
        // currentPlace holds the chosen one.
        for (std::size_t i = 0; i < places_.size(); ++i)
            if (places_[i] == chosen)
                placeList->setCurrentIndex(int(i));
    }
    // The site list commits as it searches; the sheet's entries so far are
    // kept from here on, and a cancel has nothing left to drop.
    db_.commit();
    // After the commit there is nothing for a cancel to drop, so the discard question is not
    // asked.
    changed_ = false;
}

void TWorkForm::searchWorkerClick()
{
    const dbReference<Worker> chosen = pickWorker(this, db_, ownerCompany_);
    if (chosen.isNull())
        return;
    currentWorker = chosen;
    showWorker();
    refreshSheet();
}

// The calendar is laid out first so that refreshSheet reads the month just chosen.
void TWorkForm::monthChange()
{
    fillCalendar();
    refreshSheet();
}

void TWorkForm::calculateButtonClick()
{
    TOTForm calculator(this);
    // The calculator's result is copied only on mrOK. 加班 is checked either way.
    if (calculator.exec() == mrOK)
        otDay->setText(calculator.result->text());
    ot->setChecked(true);
}

void TWorkForm::addPrePaymentClick()
{
    // Without a worker, the user is told and focus moves to the worker search button.
    if (currentWorker.isNull()) {
        showMessage(sheetText::noWorker, this);
        searchWorker->setFocus();
        return;
    }
    bool written = false;
    // sheetEntryMoment builds the entry's moment from the laid-out month and the present time, and
    // the dialog starts from that moment.
    const QDateTime at = sheetEntryMoment(layoutYear_, layoutMonth_, QDateTime::currentDateTime());
    guardedStoreWork(db_, this, [&] { written = addWorkerPrePayment(this, db_, currentWorker, currentPlace, at); });
    // The sheet is reloaded only when something was stored, so the advance label then shows the
    // new amount.
    if (written) {
        changed_ = true;
        refreshSheet();
    }
}

void TWorkForm::addPunishmentClick()
{
    if (currentWorker.isNull()) {
        showMessage(sheetText::noWorker, this);
        searchWorker->setFocus();
        return;
    }
    bool written = false;
    const QDateTime at = sheetEntryMoment(layoutYear_, layoutMonth_, QDateTime::currentDateTime());
    // Unlike advances, a charge is not tied to a site.
    guardedStoreWork(db_, this, [&] { written = addWorkerPunishment(this, db_, currentWorker, at); });
    if (written) {
        changed_ = true;
        refreshSheet();
    }
}

// Appends in cursor order without clearing, so names[i] is the name of refs[i]. An empty store
// leaves both lists as they were.
void allPlaces(queltDatabase& db, std::vector<dbReference<Place>>& refs, QStringList& names)
{
    queltCursor<Place> places(&db);
    if (places.select() > 0) {
        do {
            refs.push_back(places.currentId());
            names << stored(places->name);
        } while (places.next());
    }
}

namespace {

// What the last sheet of this run showed; a year of 0 while there was none.
struct ShownSheet {
    dbReference<Place> place;
    dbReference<Worker> worker;
    int year = 0;
    int month = 0;
};
// This is one value shared by every form in the process. It outlives each sheet, so the next
// openWorkSheet can show the same month.
ShownSheet lastShown;

}  // namespace

void TWorkForm::rememberShown() const
{
    lastShown = {currentPlace, currentWorker, layoutYear_, layoutMonth_};
}

void TWorkForm::forgetShown() { lastShown = ShownSheet(); }

void TWorkForm::recallShown()
{
    // A year of 0 means nothing has been remembered, so the sheet keeps today's month and the
    // first site.
    if (lastShown.year == 0)
        return;
    // If the remembered site has been removed, the first site set by setPlaces stays current.
    for (std::size_t i = 0; i < places_.size(); ++i)
        if (places_[i] == lastShown.place) {
            placeList->setCurrentIndex(int(i));
            currentPlace = places_[i];
        }
    {
        // The month signal is blocked so fillCalendar runs only once, after both the year and the
        // month are set.
        const QSignalBlocker quiet(month);
        year->setText(QString::number(lastShown.year));
        month->setCurrentIndex(lastShown.month - 1);
    }
    fillCalendar();
    bool workerExists = false;
    // The worker is looked up first because the remembered worker may have been deleted since. A
    // missing worker leaves the sheet empty.
    if (!lastShown.worker.isNull())
        guardedStoreWork(db_, this, [this, &workerExists] {
            queltCursor<Worker> workers(&db_);
            workerExists = workers.find(lastShown.worker) != nullptr;
        });
    if (workerExists)
        setWorker(lastShown.worker);
    else
        refreshSheet();
}

int openWorkSheet(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
{
    // setPlaces must come before recallShown, which looks for the remembered site in places_. What
    // is shown is remembered after any close, whatever the result.
    TWorkForm form(owner, db, ownerCompany);
    std::vector<dbReference<Place>> refs;
    QStringList names;
    allPlaces(db, refs, names);
    form.setPlaces(refs, names);
    form.recallShown();
    const int result = form.exec();
    form.rememberShown();
    return result;
}

namespace {

// The form is built once and the site list is loaded once, in the constructor. Each showFor reuses
// the same form, so its layout and changed_ carry over between showings.
class WorkSheet : public WorkSheetHost {
public:
    WorkSheet(QWidget* owner, queltDatabase& db, const QString& ownerCompany) : form_(owner, db, ownerCompany)
    {
        std::vector<dbReference<Place>> refs;
        QStringList names;
        allPlaces(db, refs, names);
        form_.setPlaces(refs, names);
    }
    int showFor(dbReference<Worker> worker) override
    {
        // setWorker reads the store for the month already on screen before the sheet is shown.
        form_.setWorker(worker);
        const int result = form_.exec();
        form_.rememberShown();
        return result;
    }

private:
    TWorkForm form_;
};

}  // namespace

std::unique_ptr<WorkSheetHost> makeWorkSheetHost(QWidget* owner, queltDatabase& db, const QString& ownerCompany)
{
    return std::make_unique<WorkSheet>(owner, db, ownerCompany);
}
