#include "staffReports.h"

#include "commonDialogs.h"

bool runStaffReport(StaffReport, QWidget* owner, queltDatabase&, const dbDateTime&, const dbDateTime&,
                    ReportTable&)
{
    showMessage(QStringLiteral("無法使用這功能."), owner);
    return false;
}
