#include "reportDetail.h"

bool openReportDetail(QWidget*, queltDatabase&, const DetailRequest&)
{
    return false;
}
