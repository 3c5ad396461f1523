/*
 * Builds the warning window: a centred message in a 16-point font, F4 and Esc actions that close
 * with mrOK or mrCancel, and a button for each. The constructor ends with offerConfirm(false), so
 * a new window only offers closing until a caller asks for confirmation. showEvent beeps after the
 * base class has run.
 */
#include "TWarningForm.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

TWarningForm::TWarningForm(QWidget* owner) : FormBase(owner, QStringLiteral("警告信息"), 653, 485)
{
    msg = label("msg", QString(), {22, 24, 609, 305}, Qt::AlignCenter, true);
    QFont big = msg->font();
    big.setPointSize(16);
    msg->setFont(big);

    YesAction = action("YesAction", QStringLiteral("是, 確認 F4"), Qt::Key_F4, [this] { YesActionExecute(); });
    noAction = action("noAction", QStringLiteral("不是, 取消 Esc"), Qt::Key_Escape, [this] { noActionExecute(); });

    YesButton = button("YesButton", YesAction, {140, 380, 170, 44});
    NoButton = button("NoButton", noAction, {343, 380, 170, 44});
    offerConfirm(false);
    NoButton->setFocus();
}

void TWarningForm::offerConfirm(bool withConfirm)
{
    YesButton->setVisible(withConfirm);
    // A confirmation that is not offered cannot be given blind with F4.
    YesAction->setEnabled(withConfirm);
    // Taking the label back from noAction lets a later offerConfirm(true) restore the cancel
    // caption.
    NoButton->setText(withConfirm ? noAction->text() : QStringLiteral("關閉 Esc"));
}

void TWarningForm::showEvent(QShowEvent* event)
{
    FormBase::showEvent(event);
    QApplication::beep();
}
