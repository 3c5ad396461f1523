#include "TDatePicker.h"

#include <algorithm>

#include <QAction>
#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QStyle>

#include "commonDialogs.h"
#include "officeDate.h"
#include "windowKeys.h"

TDatePicker::TDatePicker(QWidget* parent, bool keepTimeOfDay) : QLineEdit(parent), keepTimeOfDay_(keepTimeOfDay)
{
    // Digits and separators only; whether they make a date is decided when
    // the text is taken, so that a clerk may type in any order of keys.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"([0-9/\-. ]{0,10})")), this));
    setMaxLength(10);
    calendarAction_ = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendarAction_->setObjectName(QStringLiteral("calendarAction"));
    calendarAction_->setToolTip(QStringLiteral("月曆"));
    connect(calendarAction_, &QAction::triggered, this, &TDatePicker::showCalendar);
    setDate(QDate::currentDate());
}

TDatePicker::~TDatePicker() = default;

void TDatePicker::setDate(const QDate& date)
{
    if (!date.isValid())
        return;
    const QDate d = std::clamp(date, minimum_, maximum_);
    const bool changed = d != date_ || empty_;
    date_ = d;
    empty_ = false;
    showDate();
    if (changed)
        emit dateChanged(date_);
}

void TDatePicker::showDate()
{
    setText(empty_ ? QString() : officeDateText(date_));
}

void TDatePicker::clearDate()
{
    if (!emptyAllowed_)
        return;
    empty_ = true;
    showDate();
}

QDateTime TDatePicker::value() const
{
    if (empty_)
        return QDateTime();
    return QDateTime(date_, keepTimeOfDay_ ? time_ : QTime(0, 0));
}

void TDatePicker::setValue(const QDateTime& dt)
{
    time_ = dt.time();
    setDate(dt.date());
}

bool TDatePicker::isTyping() const
{
    return text() != (empty_ ? QString() : officeDateText(date_));
}

bool TDatePicker::commitTyped()
{
    if (!isTyping() || refusing_)
        return true;
    const QString typed = text();
    if (emptyAllowed_ && typed.trimmed().isEmpty()) {
        clearDate();
        return true;
    }
    const std::optional<QDate> d = readOfficeDate(typed);
    QString refusal;
    if (!d)
        refusal = notADateText(typed);
    else if (*d < minimum_ || *d > maximum_)
        refusal = QStringLiteral("日期必須在 %1 至 %2 之間.").arg(officeDateText(minimum_), officeDateText(maximum_));
    if (refusal.isEmpty()) {
        setDate(*d);
        return true;
    }
    // The old date shows again before the message, so that the focus moving
    // to the message box finds nothing left to take.
    refusing_ = true;
    showDate();
    showMessage(refusal, window());
    refusing_ = false;
    selectAll();
    return false;
}

void TDatePicker::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    commitTyped();
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setObjectName(QStringLiteral("calendar"));
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setGridVisible(true);
        // As the rest of the program and the work sheet: Chinese names,
        // weeks from Sunday.
        calendar_->setLocale(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::HongKong));
        calendar_->setFirstDayOfWeek(Qt::Sunday);
        calendar_->setHorizontalHeaderFormat(QCalendarWidget::LongDayNames);
        calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // The calendar's own typed-date editor reads the locale's format and
        // falls back to its earliest date on what it cannot read: typing
        // goes to the box instead (eventFilter).
        calendar_->setDateEditEnabled(false);
        calendar_->installEventFilter(this);
        for (QWidget* w : calendar_->findChildren<QWidget*>())
            w->installEventFilter(this);
        connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate d) {
            calendar_->hide();
            setDate(d);
            setFocus(Qt::PopupFocusReason);
        });
        connect(calendar_, &QCalendarWidget::activated, this, [this](QDate d) {
            calendar_->hide();
            setDate(d);
            setFocus(Qt::PopupFocusReason);
        });
    }
    calendar_->setDateRange(minimum_, maximum_);
    calendar_->setSelectedDate(date_);
    calendar_->adjustSize();
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    calendar_->setFocus();
}

bool TDatePicker::eventFilter(QObject* watched, QEvent* event)
{
    // A digit or separator typed in the open calendar (not in its year box)
    // starts a typed date in the box: the calendar closes, and the box takes
    // the text as if it had been typed there.
    if (calendar_ && event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == calendar_ && !takesText(static_cast<QWidget*>(watched))) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.size() == 1 && (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier &&
            QStringLiteral("0123456789/-.").contains(text)) {
            calendar_->hide();
            setFocus(Qt::PopupFocusReason);
            setText(QString());
            insert(text);
            return true;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

void TDatePicker::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        showCalendar();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A refused text keeps the focus here; a date passes Enter on, and
        // the window moves to the next field.
        if (!commitTyped()) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TDatePicker::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving the box for another field takes the date. Its own calendar,
    // another window in front or the window closing (Esc, the close box)
    // is not leaving it: the text waits, and a closing window drops it.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        commitTyped();
}

void TDatePicker::hideEvent(QHideEvent* event)
{
    QLineEdit::hideEvent(event);
    if (!refusing_)
        showDate();
}

void TDatePicker::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange || event->type() == QEvent::EnabledChange)
        calendarAction_->setVisible(!isReadOnly() && isEnabled());
}

bool commitTypedDates(QWidget* window)
{
    for (TDatePicker* box : window->findChildren<TDatePicker*>()) {
        if (box->window() != window)
            continue;
        if (!box->commitTyped()) {
            box->setFocus();
            return false;
        }
    }
    return true;
}
