/*
 * Builds the yes/no window: a centred 14-point message, F4 and Y actions that close with mrOK, Esc
 * and N actions that close with mrNo, two buttons, and a hidden Memo1 whose text supplies the
 * single-button caption. The constructor leaves No first in the tab order and focused; putYesFirst
 * and fitMessage adjust that layout after the caller has set the text.
 */
#include "TYesNoForm.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TYesNoForm::TYesNoForm(QWidget* owner) : FormBase(owner, QStringLiteral("信息"), 559, 220)
{
    msg = label("msg", QString(), {32, 24, 489, 113}, Qt::AlignCenter, true);
    QFont big = msg->font();
    big.setPointSize(14);
    msg->setFont(big);

    YesAction = action("YesAction", QStringLiteral("是 F4 (&Y)"), Qt::Key_F4, [this] { YesActionExecute(); });
    Action1 = action("Action1", QString(), Qt::Key_Y, [this] { YesActionExecute(); });
    NoAction = action("NoAction", QStringLiteral("否 Esc (&N)"), Qt::Key_Escape, [this] { NoActionExecute(); });
    Action2 = action("Action2", QString(), Qt::Key_N, [this] { NoActionExecute(); });

    YesButton = button("YesButton", YesAction, {130, 160, 120, 36});
    NoButton = button("NoButton", NoAction, {310, 160, 120, 36});

    Memo1 = control<QPlainTextEdit>("Memo1", {0, 0, 10, 10});
    Memo1->setPlainText(QStringLiteral("確定"));
    Memo1->setVisible(false);

    setTabOrder(NoButton, YesButton);
    NoButton->setFocus();
}

void TYesNoForm::fitMessage()
{
    // Must run after the text is set. Example: heightForWidth 150 against a height of 113 gives
    // extra 37, so the label grows to 150, the buttons move from y 160 to 197 and the window from
    // 220 to 257.
    const int extra = msg->heightForWidth(msg->width()) - msg->height();
    if (extra <= 0)
        return;
    msg->resize(msg->width(), msg->height() + extra);
    for (QPushButton* b : {YesButton, NoButton})
        b->move(b->x(), b->y() + extra);
    setFixedSize(width(), height() + extra);
}

void TYesNoForm::putYesFirst()
{
    setTabOrder(YesButton, NoButton);
    YesButton->setFocus();
}
