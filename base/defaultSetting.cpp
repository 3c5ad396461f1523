#include "defaultSetting.h"

#include "mpfFigures.h"

Setting defaultSetting()
{
    // The contribution brackets of the law in force, not the figures of
    // another decade (1,000 deducted above 20,000 a month).
    Setting s = withTodaysMpfFigures(Setting{});
    s.firstTypeSalary = 7000;
    s.secondTypeSalary = 7100;
    s.thirdTypeSalary = 6500;
    s.sourceAmount = 750;
    int8_t* leave[10] = {&s.year1, &s.year2, &s.year3, &s.year4, &s.year5,
                         &s.year6, &s.year7, &s.year8, &s.year9, &s.year10};
    for (int y = 0; y < 10; ++y)
        *leave[y] = defaultLeaveDays[y];
    return s;
}
