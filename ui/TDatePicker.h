// TDatePicker: the date box of every window. It shows its date in the office
// format dd/MM/yyyy (officeDate.h) whatever the user's locale, takes a whole
// date typed in one go ("1/3/2020", "01032020"), and offers a calendar from
// the arrow at its right (or Alt+Down). The calendar is in Chinese, its
// weeks start on Sunday as on the work sheet, and a date typed while it is
// open goes into the box, to be taken or refused there as any typed date.
//
// What is typed becomes the value when the user presses Enter, leaves the
// box, or saves the window (FormBase's save action calls commitTyped()); a
// window that closes otherwise drops a half-typed date without a word. A
// text that is not a date, or one outside the years a stored date can hold
// (1902 .. 2037: a 32-bit count of seconds from 1970), is refused with a
// message, and the box shows its old value again.
//
// A box allowed to be empty (setEmptyAllowed) also takes a blank text: it
// then holds no date, shows nothing and its value() is invalid.
//
// A box made with keepTimeOfDay keeps the time of day of the value it was
// given when another date is chosen (a stored date with its time, such as
// when a job was entered, must not lose the time when the day changes);
// otherwise its value is always at 00:00:00. GUI thread only.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QTime>

class QAction;
class QCalendarWidget;

class TDatePicker : public QLineEdit {
    Q_OBJECT
    Q_DISABLE_COPY(TDatePicker)

public:
    explicit TDatePicker(QWidget* parent = nullptr, bool keepTimeOfDay = false);
    ~TDatePicker() override;

    bool keepsTimeOfDay() const { return keepTimeOfDay_; }

    QDate date() const { return date_; }
    // A date outside the range is brought to its nearer end.
    void setDate(const QDate& date);
    QDate minimumDate() const { return minimum_; }
    QDate maximumDate() const { return maximum_; }

    // The date, at the kept time of day or at 00:00:00.
    QDateTime value() const;
    // REQUIRES: `dt` is valid.
    void setValue(const QDateTime& dt);

    // Whether a blank text may be taken as "no date"; and the box's state.
    void setEmptyAllowed(bool allowed) { emptyAllowed_ = allowed; }
    bool emptyAllowed() const { return emptyAllowed_; }
    bool hasDate() const { return !empty_; }
    // Holds no date. REQUIRES: emptyAllowed().
    void clearDate();

    // Takes a typed text as the date. True when the box holds a date again
    // (nothing was typed, or the text was a date); false when the text was
    // refused: the user has been told, and the old date shows again.
    bool commitTyped();
    // Whether the text differs from the date shown.
    bool isTyping() const;

    // Opens the calendar under the box (the arrow and Alt+Down do).
    void showCalendar();
    QCalendarWidget* calendar() const { return calendar_; }

signals:
    void dateChanged(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showDate();

    bool keepTimeOfDay_;
    QDate date_;
    QTime time_{0, 0};
    QDate minimum_{1902, 1, 1};
    QDate maximum_{2037, 12, 31};
    bool refusing_ = false;
    bool emptyAllowed_ = false;
    bool empty_ = false;
    QAction* calendarAction_;
    QCalendarWidget* calendar_ = nullptr;
};

// Commits what was typed in every date box of `window`. False, with the
// focus in the first box that refused its text, when one did.
bool commitTypedDates(QWidget* window);
