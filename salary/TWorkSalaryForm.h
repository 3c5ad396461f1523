// TWorkSalaryForm ("上班出糧"): the pay record of one salary row. The caller
// fills the read-only boxes, the cheque date and the companies; the user
// chooses the company and may type the cheque number and a remark. F4
// closes with mrOK when a company is chosen and the amount is at least
// 0.01; the caller then writes the payment. Printing writes nothing.
// GUI thread only.
#pragma once

#include <functional>

#include "FormBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TDatePicker;
class TPrintPreviewForm;
class queltDatabase;

class TWorkSalaryForm : public FormBase {
    Q_OBJECT
    Q_DISABLE_COPY(TWorkSalaryForm)

public:
    TWorkSalaryForm(QWidget* owner, queltDatabase& db, const QString& ownerCompany);
    ~TWorkSalaryForm() override;

    // How a print job ends. Empty (the default): printed at once.
    static std::function<void(TPrintPreviewForm&)> printJob;

    QLineEdit* hkid;
    QLineEdit* name;
    QLineEdit* year;
    QLineEdit* month;
    TDatePicker* transDate;
    QLineEdit* amount;
    QLineEdit* mpf;
    QComboBox* company;
    QLineEdit* chequeNo;
    QLineEdit* remark;
    QPushButton* printButton;
    QAction* YesAction;
    QAction* NoAction;

    bool YesActionExecute();
    void printButtonClick();

private:
    queltDatabase& db_;
    QString ownerCompany_;
};
