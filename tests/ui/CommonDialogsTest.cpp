/*
 * Tests the shared dialog helpers, the Big5 byte count, the answering seam and FormBase's keyed
 * actions by driving the real modal windows. Before each call that opens a window, a test queues a
 * callback with whenModal; that callback inspects the window, then presses keys or closes it, and
 * the test checks the helper's result and any string passed in by reference. drive builds such a
 * callback from a list of Steps, so table-driven cases can describe a user's keystrokes as data.
 * The DialogSeam test queues answers instead and checks that no window appears.
 */
#include <functional>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "FormBase.h"
#include "ModalDriver.h"
#include "QtTestApp.h"
#include "TDatePicker.h"
#include "TInputForm.h"
#include "TWarningForm.h"
#include "TYesNoForm.h"
#include "commonDialogs.h"

namespace {

// A key as the user presses it: to whatever has the focus in the window.
void press(QDialog* dialog, int key)
{
    // Falls back to the dialog itself when no child holds the focus, so the key is never sent to a
    // null widget.
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, Qt::Key(key));
}

// A user step on an open window; the window may close during it.
using Step = std::function<void(QDialog*)>;

// The key is captured by value, so the Step can sit in a case table and run long after this
// returns.
Step key(int k)
{
    return [k](QDialog* d) { press(d, k); };
}

// Only the pointer is captured; the callers pass string literals, which outlive every Step.
Step type(const char* text)
{
    return [text](QDialog* d) {
        // A window without a line edit named inputText, such as a yes/no box, fails the test here
        // and ends this Step.
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("inputText"));
        ASSERT_NE(edit, nullptr);
        const QString t = QString::fromUtf8(text);
        // Key events carry ASCII only; other text arrives as an input method commits it.
        bool ascii = true;
        // For example, "   " is typed key by key, while " 新記 " has characters at or above 0x80 and
        // is inserted whole.
        for (QChar c : t)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(edit, t);
        else
            edit->insert(t);
    };
}

// Closes the window as its title-bar close box would, with no key press; the tests expect this to
// count as a cancel.
const Step closeBox = [](QDialog* d) { d->close(); };

// Runs the steps in order on the next modal window; after each step but the
// last the window must still be open.
void drive(std::vector<Step> steps)
{
    // The steps are moved into the callback, so they live as long as it waits for the window.
    whenModal([steps = std::move(steps)](QDialog* d) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            // A failed ASSERT returns from the callback only, so later steps are skipped and the
            // failure is recorded against the running test.
            ASSERT_TRUE(d->isVisible()) << "window closed before step " << i;
            steps[i](d);
        }
        EXPECT_FALSE(d->isVisible()) << "window still open after the last step";
    });
}

}  // namespace

TEST(AskYesNo, AnswersByKeyFocusAndCloseBox)
{
    struct Case {
        const char* what;
        // Passed to askYesNo; the cases show it makes Enter answer yes at once instead of no.
        bool yesFirst;
        std::vector<Step> steps;
        bool expected;
    };
    // No has the focus on opening, so Enter answers no unless yesFirst is set or Tab first moves
    // the focus to Yes.
    const std::vector<Case> cases = {
        {"Enter right after opening answers no", false, {key(Qt::Key_Return)}, false},
        {"F4", false, {key(Qt::Key_F4)}, true},
        {"Y", false, {key(Qt::Key_Y)}, true},
        {"Esc", false, {key(Qt::Key_Escape)}, false},
        {"N", false, {key(Qt::Key_N)}, false},
        {"close box", false, {closeBox}, false},
        {"Yes button clicked",
         false,
         {[](QDialog* d) { QTest::mouseClick(d->findChild<QPushButton*>("YesButton"), Qt::LeftButton); }},
         true},
        {"yesFirst: Enter answers yes", true, {key(Qt::Key_Return)}, true},
        {"Tab from No then Enter answers yes", false, {key(Qt::Key_Tab), key(Qt::Key_Return)}, true},
    };
    // Each drive is queued just before its askYesNo, so the callback meets the window of that
    // call.
    for (const Case& c : cases) {
        drive(c.steps);
        EXPECT_EQ(askYesNo(QStringLiteral("刪除這個工人?"), nullptr, c.yesFirst), c.expected) << c.what;
    }
}

TEST(AskYesNo, WindowLayoutAndShortTextsSitLower)
{
    // 24 Chinese characters and a mark are 49 bytes in Big5: moved down.
    // One character more is 51 bytes: left where it is.
    const QString shortText = QString(24, QChar(0x5DE5)) + QLatin1Char('?');
    // 25 two-byte characters plus a one-byte mark: 51 bytes.
    const QString longText = QString(25, QChar(0x5DE5)) + QLatin1Char('?');
    ASSERT_EQ(big5Length(shortText), 49);
    ASSERT_EQ(big5Length(longText), 51);
    // y is the expected top of the message label: 40 for the short text, 24 for the long one.
    for (const auto& [text, y] : {std::pair{shortText, 40}, std::pair{longText, 24}}) {
        // Structured bindings are copied into init-captures because C++17 lambdas cannot capture
        // them directly.
        whenModal([y = y, text = text](QDialog* d) {
            auto* form = qobject_cast<TYesNoForm*>(d);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("信息"));
            EXPECT_EQ(form->size(), QSize(559, 220));
            EXPECT_EQ(form->msg->text(), text);
            EXPECT_EQ(form->msg->geometry(), QRect(32, y, 489, 113));
            EXPECT_TRUE(form->msg->wordWrap());
            EXPECT_EQ(form->focusWidget(), form->NoButton);
            EXPECT_EQ(form->YesButton->text(), QStringLiteral("是 F4 (&Y)"));
            EXPECT_EQ(form->NoButton->text(), QStringLiteral("否 Esc (&N)"));
            // Rejecting closes the window, so askYesNo must return false.
            form->reject();
        });
        EXPECT_FALSE(askYesNo(text));
    }
}

// A question of five lines (the MPF figures) grows the window: every line
// is seen, the buttons below it.
TEST(AskYesNo, LongQuestionGrowsTheWindow)
{
    // Five lines joined by \n, each of which must stay visible.
    const QString text = QStringLiteral("按現行強積金法例 (每月有關入息):\n7100.00 以下: 僱員不用供款 (0%)\n"
                                        "7100.00 至 30000.00 以下: 供款 5%\n30000.00 或以上: 定額供款 $1500.00\n"
                                        "以這些數字更新強積金設定嗎?");
    whenModal([&](QDialog* d) {
        auto* form = qobject_cast<TYesNoForm*>(d);
        ASSERT_NE(form, nullptr);
        // The label is at least as tall as its wrapped text needs at its width.
        EXPECT_GE(form->msg->height(), form->msg->heightForWidth(form->msg->width()));
        // The buttons must sit below the label yet inside the window, which has grown past its
        // usual 220 pixels.
        EXPECT_GE(form->YesButton->y(), form->msg->geometry().bottom());
        EXPECT_LE(form->YesButton->geometry().bottom(), form->height());
        EXPECT_GT(form->height(), 220);
        form->reject();
    });
    EXPECT_FALSE(askYesNo(text));
}

TEST(ShowMessage, OneCentredButtonThatEveryKeyCloses)
{
    // Every one of these keys, N and Esc included, closes the single-button box.
    for (int k : {Qt::Key_F4, Qt::Key_Y, Qt::Key_Escape, Qt::Key_N, Qt::Key_Return}) {
        whenModal([k](QDialog* d) {
            auto* form = qobject_cast<TYesNoForm*>(d);
            ASSERT_NE(form, nullptr);
            EXPECT_FALSE(form->NoButton->isVisible());
            EXPECT_EQ(form->YesButton->text(), QStringLiteral("確定"));
            // Left edge 220 places the lone button centred.
            EXPECT_EQ(form->YesButton->x(), 220);
            EXPECT_EQ(form->msg->text(), QStringLiteral("沒有資料."));
            press(d, k);
            EXPECT_FALSE(d->isVisible()) << "key " << k;
        });
        showMessage(QStringLiteral("沒有資料."));
    }
}

TEST(ShowWarning, ConfirmsOnlyWhenOffered)
{
    // Without confirmation the box only closes: F4 does nothing, Esc closes.
    whenModal([](QDialog* d) {
        auto* form = qobject_cast<TWarningForm*>(d);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("警告信息"));
        EXPECT_EQ(form->size(), QSize(653, 485));
        EXPECT_FALSE(form->YesButton->isVisible());
        EXPECT_EQ(form->NoButton->text(), QStringLiteral("關閉 Esc"));
        // F4 is the confirm key, but with YesButton hidden it must leave the window open.
        press(d, Qt::Key_F4);
        ASSERT_TRUE(d->isVisible());
        press(d, Qt::Key_Escape);
    });
    // Esc was pressed, so no confirmation is given and false is returned.
    EXPECT_FALSE(showWarning(QStringLiteral("注意"), nullptr, false));

    // With confirmation offered, F4 yields true and Esc yields false.
    for (const auto& [k, expected] : {std::pair{int(Qt::Key_F4), true}, std::pair{int(Qt::Key_Escape), false}}) {
        whenModal([k = k](QDialog* d) {
            auto* form = qobject_cast<TWarningForm*>(d);
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(form->YesButton->isVisible());
            EXPECT_EQ(form->YesButton->text(), QStringLiteral("是, 確認 F4"));
            EXPECT_EQ(form->NoButton->text(), QStringLiteral("不是, 取消 Esc"));
            press(d, k);
        });
        EXPECT_EQ(showWarning(QStringLiteral("修復會取代現有的資料庫, 確定嗎?"), nullptr, true), expected);
    }
}

TEST(InputString, BlankTextAndEnterRules)
{
    struct Case {
        const char* what;
        const char* value;
        bool allowEmpty;
        std::vector<Step> steps;   // each but the last leaves the window open
        bool expected;
        // The string after the call; every cancelling case expects it unchanged.
        const char* valueAfter;
    };
    // Enter never accepts blank or all-space text, even with allowEmpty; only F4 accepts empty
    // text, and only when allowEmpty is set.
    const std::vector<Case> cases = {
        {"F4 and Enter on empty do nothing", "", false,
         {key(Qt::Key_F4), key(Qt::Key_Return), key(Qt::Key_Escape)}, false, ""},
        {"F4 and Enter on spaces do nothing", "", false,
         {type("   "), key(Qt::Key_F4), key(Qt::Key_Enter), key(Qt::Key_Escape)}, false, ""},
        {"allowEmpty: Enter still refuses, F4 accepts empty", "", true,
         {key(Qt::Key_Return), key(Qt::Key_F4)}, true, ""},
        {"Enter accepts text, untrimmed", "", false, {type(" 新記 "), key(Qt::Key_Return)}, true, " 新記 "},
        {"starts with the value, selected; F4 accepts the edit", "舊公司", false,
         {key(Qt::Key_End), type("2"), key(Qt::Key_F4)}, true, "舊公司2"},
        {"cancel leaves the value", "舊公司", false, {type("X"), key(Qt::Key_Escape)}, false, "舊公司"},
        {"close box cancels", "舊公司", false, {closeBox}, false, "舊公司"},
    };
    for (const Case& c : cases) {
        drive(c.steps);
        QString value = QString::fromUtf8(c.value);
        // value is passed by reference and, as the cases show, is rewritten only when the input is
        // accepted.
        EXPECT_EQ(inputString(QStringLiteral("請輸入公司名稱:"), value, nullptr, c.allowEmpty), c.expected) << c.what;
        EXPECT_EQ(value, QString::fromUtf8(c.valueAfter)) << c.what;
    }
}

TEST(InputString, WindowLayoutAndPrompt)
{
    whenModal([](QDialog* d) {
        auto* form = qobject_cast<TInputForm*>(d);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("輸入字串"));
        EXPECT_EQ(form->size(), QSize(606, 286));
        EXPECT_EQ(form->msg->text(), QStringLiteral("請輸入總承建商:"));
        EXPECT_EQ(form->inputText->text(), QStringLiteral("起始"));
        EXPECT_EQ(form->focusWidget(), form->inputText);
        EXPECT_EQ(form->YesButton->text(), QStringLiteral("確定 F4"));
        EXPECT_EQ(form->NoButton->text(), QStringLiteral("取消 Esc"));
        press(d, Qt::Key_Escape);
    });
    QString value = QStringLiteral("起始");
    EXPECT_FALSE(inputString(QStringLiteral("請輸入總承建商:"), value, nullptr, false));
    // A window made directly shows the default prompt.
    TInputForm form(nullptr);
    EXPECT_EQ(form.msg->text(), QStringLiteral("請輸入字串:"));
    EXPECT_FALSE(form.allowEmpty);
}

// A value of UpperCase opens an empty field that upper-cases its text; on cancel the value stays
// UpperCase.
TEST(InputString, UpperCaseConvertsAsTyped)
{
    whenModal([](QDialog* d) {
        auto* form = qobject_cast<TInputForm*>(d);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->inputText->text().isEmpty());
        QTest::keyClicks(form->inputText, QStringLiteral("a123456b"));
        EXPECT_EQ(form->inputText->text(), QStringLiteral("A123456B"));
        // insert sends no key events, so passing here means the conversion also covers pasted
        // text.
        form->inputText->insert(QStringLiteral("(c)"));   // as a paste would
        EXPECT_EQ(form->inputText->text(), QStringLiteral("A123456B(C)"));
        press(d, Qt::Key_F4);
    });
    QString value = QStringLiteral("UpperCase");
    EXPECT_TRUE(inputString(QStringLiteral("請輸入身份證號碼:"), value, nullptr, false));
    EXPECT_EQ(value, QStringLiteral("A123456B(C)"));

    whenModal([](QDialog* d) { press(d, Qt::Key_Escape); });
    value = QStringLiteral("UpperCase");
    EXPECT_FALSE(inputString(QStringLiteral("請輸入身份證號碼:"), value, nullptr, false));
    EXPECT_EQ(value, QStringLiteral("UpperCase"));
}

// A value of Password opens an empty field that shows stars and is returned as typed; a cancel
// leaves the value empty.
TEST(InputString, PasswordEchoesStarsAndIsClearedOnCancel)
{
    whenModal([](QDialog* d) {
        auto* form = qobject_cast<TInputForm*>(d);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->inputText->text().isEmpty());
        QTest::keyClicks(form->inputText, QStringLiteral("Se cret"));
        EXPECT_EQ(form->inputText->echoMode(), QLineEdit::Password);
        // Seven characters, space included, show as seven stars.
        EXPECT_EQ(form->inputText->displayText(), QStringLiteral("*******"));
        press(d, Qt::Key_Return);
    });
    QString value = QStringLiteral("Password");
    EXPECT_TRUE(inputString(QStringLiteral("請輸入密碼:"), value, nullptr, false));
    EXPECT_EQ(value, QStringLiteral("Se cret"));

    whenModal([](QDialog* d) {
        QTest::keyClicks(d->findChild<QLineEdit*>("inputText"), QStringLiteral("abc"));
        press(d, Qt::Key_Escape);
    });
    value = QStringLiteral("Password");
    EXPECT_FALSE(inputString(QStringLiteral("請輸入密碼:"), value, nullptr, false));
    EXPECT_TRUE(value.isEmpty());
}

TEST(DialogSeam, RecordsAndAnswersWithoutWindows)
{
    NoModalWindows watch;  // the seam shows no window
    DialogSeam seam;
    // Answers are queued in order and each is taken by the next call of its own kind.
    seam.answerYesNo(true);
    seam.answerWarning(true);
    seam.answerInput(QStringLiteral("a12"));
    // This blank answer goes to the name prompt, which refuses it, so that call returns false and
    // leaves 舊 as it was.
    seam.answerInput(QStringLiteral("  "));
    // Taken by the password prompt; like a cancelled Password window, it empties the value.
    seam.cancelInput();

    showMessage(QStringLiteral("出糧已完成."));
    EXPECT_TRUE(askYesNo(QStringLiteral("關閉系統?")));
    EXPECT_FALSE(askYesNo(QStringLiteral("刪除?")));   // nothing queued: the default No
    EXPECT_TRUE(showWarning(QStringLiteral("修復?"), nullptr, true));

    QString upper = QStringLiteral("UpperCase");
    EXPECT_TRUE(inputString(QStringLiteral("身份證:"), upper, nullptr, false));
    // The queued a12 is upper-cased for the UpperCase prompt, as typing would be.
    EXPECT_EQ(upper, QStringLiteral("A12"));
    QString blank = QStringLiteral("舊");
    EXPECT_FALSE(inputString(QStringLiteral("名稱:"), blank, nullptr, false));   // cannot confirm blank
    EXPECT_EQ(blank, QStringLiteral("舊"));
    QString password = QStringLiteral("Password");
    EXPECT_FALSE(inputString(QStringLiteral("密碼:"), password, nullptr, false));
    EXPECT_TRUE(password.isEmpty());

    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("出糧已完成.")});
    EXPECT_EQ(seam.questions(), (QStringList{QStringLiteral("關閉系統?"), QStringLiteral("刪除?")}));
    EXPECT_EQ(seam.warnings(), QStringList{QStringLiteral("修復?")});
    // All three inputString calls are recorded, the refused and cancelled ones included.
    EXPECT_EQ(seam.prompts().size(), 3);
    // Only the second question found no answer queued.
    EXPECT_EQ(seam.unanswered(), 1);
    // Every queued answer was consumed by a matching call.
    EXPECT_EQ(seam.pendingAnswers(), 0);

    // A warning without confirmation is never confirmed, whatever is queued.
    seam.answerWarning(true);
    EXPECT_FALSE(showWarning(QStringLiteral("注意"), nullptr, false));
}

TEST(Big5Length, CountsBig5BytesAndTwoForCharactersWithoutBig5)
{
    // ASCII takes one byte each: 4.
    EXPECT_EQ(big5Length(QStringLiteral("abc?")), 4);
    // Three Big5 characters at two bytes each: 6.
    EXPECT_EQ(big5Length(QStringLiteral("陳大文")), 6);
    EXPECT_EQ(big5Length(QString::fromUtf8("\xe3\x97\x8e")), 2);   // U+35CE, a Hong Kong character
    // An emoji and a simplified character have no Big5 form.
    EXPECT_EQ(big5Length(QString::fromUtf8("ab\xf0\x9f\x98\x80") + QStringLiteral("们")), 6);
}

TEST(FormBase, SaveClosesOnlyWhenTheHandlerAgrees)
{
    FormBase form(nullptr, QStringLiteral("測試"), 300, 200);
    bool valid = false;
    int saves = 0;
    // The handler runs on each save key and returns whether the window may close; saves counts its
    // runs.
    form.saveAction("YesAction", QStringLiteral("儲存 F4"), [&] {
        ++saves;
        return valid;
    });
    form.cancelAction("NoAction", QStringLiteral("取消 Esc"));
    int helps = 0;
    form.helpAction("helpAction", [&] { ++helps; });

    whenModal([&](QDialog* d) {
        // F1 runs the help handler once and leaves the window open.
        press(d, Qt::Key_F1);
        // The handler returns false here, so the window must stay open.
        press(d, Qt::Key_F4);
        ASSERT_TRUE(d->isVisible());
        valid = true;
        press(d, Qt::Key_F4);
    });
    // The second F4 finds valid true and closes the form with mrOK, after two handler runs.
    EXPECT_EQ(form.exec(), mrOK);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(helps, 1);

    // The same form is shown again; Esc and then the close box must each end it with mrCancel.
    drive({key(Qt::Key_Escape)});
    EXPECT_EQ(form.exec(), mrCancel);
    drive({closeBox});
    EXPECT_EQ(form.exec(), mrCancel);
}
