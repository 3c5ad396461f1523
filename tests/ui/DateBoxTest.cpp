// The date box of every window: one format whatever the locale, a whole date
// typed in one go, an impossible date refused with the old value kept.
#include <cstdlib>
#include <optional>

#include <QCalendarWidget>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTableView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "FormBase.h"
#include "ModalDriver.h"
#include "QtTestApp.h"
#include "TDatePicker.h"
#include "cellText.h"
#include "commonDialogs.h"
#include "officeDate.h"

namespace {

TEST(OfficeDate, ReadsWholeTypedDatesAndNothingElse)
{
    const struct {
        const char* typed;
        std::optional<QDate> date;
    } cases[] = {
        {"1/3/2020", QDate(2020, 3, 1)},
        {"01/03/2020", QDate(2020, 3, 1)},
        {"01032020", QDate(2020, 3, 1)},
        {"1-3-2020", QDate(2020, 3, 1)},
        {" 1.3.2020 ", QDate(2020, 3, 1)},
        {"29/02/2024", QDate(2024, 2, 29)},   // a leap day
        {"31/12/2037", QDate(2037, 12, 31)},
        {"31/02/2020", std::nullopt},         // February has no 31st
        {"29/02/2021", std::nullopt},
        {"13/13/2020", std::nullopt},
        {"0/3/2020", std::nullopt},
        {"1/3/20", std::nullopt},             // the century would be a guess
        {"010320", std::nullopt},
        {"1032020", std::nullopt},
        {"3/2020", std::nullopt},
        {"", std::nullopt},
        {"2020-03-01", std::nullopt},         // not the office format
    };
    for (const auto& c : cases)
        EXPECT_EQ(readOfficeDate(QString::fromLatin1(c.typed)), c.date) << c.typed;
    EXPECT_EQ(officeDateText(QDate(2026, 12, 13)), QStringLiteral("13/12/2026"));
    EXPECT_EQ(officeDateText(QDate(2020, 3, 1)), QStringLiteral("01/03/2020"));
}

// A window with two date boxes and an edit after them, saved with F4.
class DateWindow : public ::testing::Test {
protected:
    DateWindow() : form(nullptr, QStringLiteral("日期"), 400, 200)
    {
        first = form.control<TDatePicker>("first", {10, 10, 140, 24});
        second = new TDatePicker(&form, true);
        second->setObjectName(QStringLiteral("second"));
        second->setGeometry(10, 40, 140, 24);
        after = form.edit("after", {10, 70, 140, 24});
        form.saveAction("YesAction", QStringLiteral("儲存 F4"), [this] {
            saved = first->date();
            return true;
        });
        form.cancelAction("NoAction", QStringLiteral("取消 Esc"));
        first->setDate(QDate(2024, 5, 6));
        second->setValue(QDateTime(QDate(2024, 5, 6), QTime(8, 29, 59)));
        form.show();
        EXPECT_TRUE(modal_driver::activate(&form));
    }

    void type(TDatePicker* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    DialogSeam seam;
    FormBase form;
    TDatePicker* first;
    TDatePicker* second;
    QLineEdit* after;
    QDate saved;
};

TEST_F(DateWindow, ShowsTheOfficeFormat)
{
    EXPECT_EQ(first->text(), QStringLiteral("06/05/2024"));
    first->setDate(QDate(2026, 12, 13));
    EXPECT_EQ(first->text(), QStringLiteral("13/12/2026"));
    // Beyond what a stored date holds: brought to the nearer end.
    first->setDate(QDate(2100, 1, 1));
    EXPECT_EQ(first->date(), QDate(2037, 12, 31));
}

TEST_F(DateWindow, TakesAWholeDateTypedInOneGo)
{
    for (const char* typed : {"1/3/2020", "01032020", "01/03/2020", "1-3-2020"}) {
        first->setDate(QDate(2024, 5, 6));
        type(first, QString::fromLatin1(typed));
        pressKey(&form, Qt::Key_Return);
        EXPECT_EQ(first->date(), QDate(2020, 3, 1)) << typed;
        EXPECT_EQ(first->text(), QStringLiteral("01/03/2020")) << typed;
        EXPECT_EQ(form.focusWidget(), second) << typed << ": Enter moves on to the next field";
    }
    // A box that keeps its time of day keeps it through a typed date.
    type(second, QStringLiteral("2/3/2021"));
    pressKey(&form, Qt::Key_Tab);
    EXPECT_EQ(second->value(), QDateTime(QDate(2021, 3, 2), QTime(8, 29, 59)));
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join(' ').toStdString();
}

TEST_F(DateWindow, RefusesAnImpossibleDateAndKeepsTheOldOne)
{
    const struct {
        const char* typed;
        int key;
        const char* message;
    } cases[] = {
        {"31/02/2020", Qt::Key_Return, "'31/02/2020' 不是有效的日期, 請以 日/月/年 輸入, 例如 01/03/2020."},
        {"29/02/2021", Qt::Key_Tab, "'29/02/2021' 不是有效的日期, 請以 日/月/年 輸入, 例如 01/03/2020."},
        {"1/3/20", Qt::Key_Return, "'1/3/20' 不是有效的日期, 請以 日/月/年 輸入, 例如 01/03/2020."},
        {"01/01/2040", Qt::Key_Return, "日期必須在 01/01/1902 至 31/12/2037 之間."},
    };
    for (const auto& c : cases) {
        seam.clear();
        type(first, QString::fromLatin1(c.typed));
        pressKey(&form, c.key);
        EXPECT_EQ(seam.messages(), QStringList{QString::fromUtf8(c.message)}) << c.typed;
        EXPECT_EQ(first->date(), QDate(2024, 5, 6)) << c.typed;
        EXPECT_EQ(first->text(), QStringLiteral("06/05/2024")) << c.typed;
        if (c.key == Qt::Key_Return)
            EXPECT_EQ(form.focusWidget(), first) << c.typed << ": a refused date keeps the focus";
    }
    // Letters cannot even be typed.
    type(first, QStringLiteral("abc"));
    EXPECT_EQ(first->text(), QStringLiteral("06/05/2024"));
}

TEST_F(DateWindow, ABoxAllowedToBeEmptyTakesABlankTextAsNoDate)
{
    // Not allowed: a blank text is no date, refused, the old one kept.
    type(first, QStringLiteral(" "));
    pressKey(&form, Qt::Key_Return);
    EXPECT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(first->hasDate());
    EXPECT_EQ(first->text(), QStringLiteral("06/05/2024"));

    seam.clear();
    second->setEmptyAllowed(true);
    second->setFocus();
    second->selectAll();
    QTest::keyClick(second, Qt::Key_Backspace);
    pressKey(&form, Qt::Key_Tab);
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_FALSE(second->hasDate());
    EXPECT_FALSE(second->value().isValid());
    EXPECT_EQ(second->text(), QString());
    EXPECT_FALSE(second->isTyping());
    // A date typed or set later fills it again, with the kept time of day.
    type(second, QStringLiteral("2/3/2021"));
    pressKey(&form, Qt::Key_Tab);
    EXPECT_EQ(second->value(), QDateTime(QDate(2021, 3, 2), QTime(8, 29, 59)));
    second->clearDate();
    second->setDate(QDate(2022, 1, 1));
    EXPECT_TRUE(second->hasDate());
    EXPECT_EQ(second->text(), QStringLiteral("01/01/2022"));
}

TEST_F(DateWindow, F4RightAfterTypingSavesTheTypedDateOrNothing)
{
    type(first, QStringLiteral("31/02/2020"));
    pressKey(&form, Qt::Key_F4);
    EXPECT_TRUE(form.isVisible()) << "a refused date must not save";
    EXPECT_EQ(seam.messages().size(), 1);
    EXPECT_FALSE(saved.isValid());

    type(first, QStringLiteral("15122026"));
    pressKey(&form, Qt::Key_F4);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(saved, QDate(2026, 12, 15));
}

TEST_F(DateWindow, EscWhileTypingCancelsWithoutAMessage)
{
    type(first, QStringLiteral("31/02/2020"));
    pressKey(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join(' ').toStdString();
    EXPECT_EQ(first->date(), QDate(2024, 5, 6));
}

TEST_F(DateWindow, TheCalendarPicksADateAndAReadOnlyBoxOffersNone)
{
    first->showCalendar();
    ASSERT_NE(first->calendar(), nullptr);
    EXPECT_TRUE(first->calendar()->isVisible());
    EXPECT_EQ(first->calendar()->selectedDate(), QDate(2024, 5, 6));
    emit first->calendar()->clicked(QDate(2021, 7, 8));   // the user clicks a day
    EXPECT_FALSE(first->calendar()->isVisible());
    EXPECT_EQ(first->date(), QDate(2021, 7, 8));
    EXPECT_EQ(first->text(), QStringLiteral("08/07/2021"));

    second->setReadOnly(true);
    second->showCalendar();
    EXPECT_EQ(second->calendar(), nullptr);
    EXPECT_EQ(second->value(), QDateTime(QDate(2024, 5, 6), QTime(8, 29, 59)));
}

// Regression: a date typed into the open calendar went to its own editor,
// which read it in the locale's format and made it 01/01/1902 without a
// word; and the calendar spoke English and started its weeks on Monday.
TEST_F(DateWindow, TheCalendarIsChineseFromSundayAndTypingGoesToTheBox)
{
    first->showCalendar();
    QCalendarWidget* cal = first->calendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->firstDayOfWeek(), Qt::Sunday);
    EXPECT_EQ(cal->locale().standaloneMonthName(3), QStringLiteral("3月"));
    auto* view = cal->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* days = view->model();
    const QStringList titles = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(days->data(days->index(0, c)).toString(), titles[c]) << c;

    // Taken as in the box: the first key closes the calendar, the rest
    // follows in the box, and Enter takes the date.
    QTest::keyClick(view, Qt::Key_1);
    EXPECT_FALSE(cal->isVisible());
    EXPECT_TRUE(first->hasFocus());
    QTest::keyClicks(first, QStringLiteral("5/3/2024"));
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(first->date(), QDate(2024, 3, 15));
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join(' ').toStdString();

    // Refused as in the box: the message, and the old date stays.
    first->showCalendar();
    QTest::keyClick(view, Qt::Key_3);
    QTest::keyClicks(first, QStringLiteral("1/02/2020"));
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(first->date(), QDate(2024, 3, 15));
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(first->hasFocus());
}

// The same date box under two system locales, each in a process of its own
// (the system locale is read once, when a program starts).
TEST(DateBoxLocale, ShowsTheSameTextUnderTheCAndHongKongLocales)
{
    if (qEnvironmentVariableIsSet("BRAKMOOR_DATE_BOX_CHILD")) {
        TDatePicker box;
        box.setDate(QDate(2026, 12, 13));
        const QString own = QLocale::system().toString(QDate(2026, 12, 13), QLocale::ShortFormat);
        std::printf("locale=%s|own=%s|box=%s|grid=%d\n", qPrintable(QLocale::system().name()), qPrintable(own),
                    qPrintable(box.text()), cellDate(box.text()) == QDate(2026, 12, 13));
        std::fflush(stdout);
        return;
    }
    QStringList lines;
    for (const char* locale : {"C", "zh_HK.UTF-8"}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BRAKMOOR_DATE_BOX_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DateBoxLocale.*")});
        ASSERT_TRUE(child.waitForFinished(60000)) << locale;
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const qsizetype at = out.indexOf(QStringLiteral("locale="));
        ASSERT_GE(at, 0) << out.toStdString();
        lines << out.mid(at).section(QLatin1Char('\n'), 0, 0);
    }
    ASSERT_EQ(lines.size(), 2);
    // The two locales write the date differently themselves ...
    EXPECT_NE(lines[0].section(QLatin1Char('|'), 1, 1), lines[1].section(QLatin1Char('|'), 1, 1))
        << lines.join(QLatin1Char(' ')).toStdString();
    // ... and the box shows it the same, and a grid reads it back.
    for (const QString& l : lines) {
        EXPECT_EQ(l.section(QLatin1Char('|'), 2, 2), QStringLiteral("box=13/12/2026")) << l.toStdString();
        EXPECT_EQ(l.section(QLatin1Char('|'), 3, 3), QStringLiteral("grid=1")) << l.toStdString();
    }
}

}  // namespace
