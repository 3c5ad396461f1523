// Date types, the Big5 boundary and the text arena.
#include <thread>

#include <gtest/gtest.h>

#include "Big5Text.h"
#include "DateTime.h"
#include "queltBuffer.h"

namespace {

TEST(Big5Text, HongKongNamesRoundTripAndSortByBig5Bytes) {
    // Common names, Hong Kong characters (嘅 㗎 峯 啓 綫) and ASCII.
    for (const char* name : {"陳大文", "李嘅㗎", "黃峯", "何啓明", "電綫", "Chan Tai Man", ""}) {
        std::string bad;
        auto big5 = toBig5(name, &bad);
        ASSERT_TRUE(big5.has_value()) << name << " refused at " << bad;
        EXPECT_EQ(fromBig5(*big5), name);
    }
    // Big5 puts 一 (A440) before 丁 (A442) before 人 (A448): byte order is code order.
    EXPECT_LT(*toBig5("一"), *toBig5("丁"));
    EXPECT_LT(*toBig5("丁"), *toBig5("人"));
    EXPECT_LT(*toBig5("Z"), *toBig5("一"));  // ASCII before Chinese
}

TEST(Big5Text, CharactersWithoutBig5FormAreRefusedByName) {
    struct Case {
        const char* text;
        const char* bad;
    } cases[] = {{"張们", "们"}, {"abc😀", "😀"}, {"简单", "简"}};
    for (const Case& c : cases) {
        std::string bad;
        EXPECT_FALSE(toBig5(c.text, &bad).has_value()) << c.text;
        EXPECT_EQ(bad, c.bad);
        EXPECT_NE(big5RefusalMessage(bad).find(c.bad), std::string::npos);
    }
    // Damaged stored bytes show as damaged, not dropped.
    EXPECT_EQ(fromBig5(std::string("A\xFF", 2)), "A\xEF\xBF\xBD");
}

// The converters are kept per thread: a refused or cut text leaves nothing
// behind for the next one, and threads do not share a converter.
TEST(Big5Text, ConversionsAfterFailuresAndAcrossThreads) {
    std::string bad;
    EXPECT_FALSE(toBig5("張们", &bad).has_value());
    EXPECT_EQ(fromBig5(std::string("\xA4", 1)), "\xEF\xBF\xBD");  // a character cut in half
    EXPECT_EQ(fromBig5(*toBig5("陳大文")), "陳大文");
    EXPECT_EQ(*toBig5("A123456(7)"), "A123456(7)");

    auto convertMany = [](const char* name, int* wrong) {
        for (int i = 0; i < 20000; ++i)
            if (fromBig5(*toBig5(name)) != name) ++*wrong;
    };
    int wrongA = 0, wrongB = 0;
    std::thread a(convertMany, "何啓明", &wrongA), b(convertMany, "黃峯電綫", &wrongB);
    a.join();
    b.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}

TEST(DbDateTime, CalendarMethods) {
    dbDateTime newYear(2024, 1, 1, 0, 0, 0);
    EXPECT_EQ(newYear.dayOfYear(), 1);
    EXPECT_EQ(newYear.hour(), 0);
    EXPECT_EQ(newYear.year(), 2024);
    dbDateTime sunday(2024, 3, 3, 10, 20, 30);
    EXPECT_EQ(sunday.dayOfWeek(), 1);
    EXPECT_EQ(dbDateTime(2024, 3, 9).dayOfWeek(), 7);
    EXPECT_EQ(sunday.month(), 3);
    EXPECT_EQ(sunday.day(), 3);
    EXPECT_EQ(sunday.minute(), 20);
    EXPECT_EQ(sunday.second(), 30);
    EXPECT_EQ(dbDateTime(2024, 12, 31).dayOfYear(), 366);
    EXPECT_EQ(dbDateTime(124, 5, 6).year(), 2024);  // years up to 1900 count from 1900
    EXPECT_EQ(dbDateTime().stamp, -1);
    dbDateTime today = dbDateTime::today();
    EXPECT_EQ(today.hour() + today.minute() + today.second(), 0);
}

TEST(DbDateTime, DateTextIsTheOfficeFormatWhateverTheLocale) {
    // Grids and prints write dates as the windows show them: dd/MM/yyyy.
    EXPECT_EQ(dbDateTime(2020, 3, 1, 8, 30).dateText(), "01/03/2020");
    EXPECT_EQ(dbDateTime(2026, 12, 13).dateText(), "13/12/2026");
}

TEST(DbDateTime, SetTimeOfDay) {
    dbDateTime d(2024, 6, 15, 13, 45, 12);
    ASSERT_TRUE(d.setTimeOfDay("08:29"));
    EXPECT_EQ(d.hour(), 8);
    EXPECT_EQ(d.minute(), 29);
    EXPECT_EQ(d.second(), 59);
    EXPECT_EQ(d.day(), 15);
    ASSERT_TRUE(d.setTimeOfDay("08:30"));
    EXPECT_EQ(d.second(), 0);
    dbDateTime before = d;
    for (const char* bad : {"8:30", "ab:cd", "", "08:3"}) {
        EXPECT_FALSE(d.setTimeOfDay(bad)) << bad;
        EXPECT_EQ(d, before);
    }
    dbDateTime fresh;
    ASSERT_TRUE(fresh.setTimeOfDay("23:59"));
    EXPECT_EQ(fresh.day(), dbDateTime::now().day());
    EXPECT_EQ(fresh.second(), 59);
}

TEST(QueltTDateTime, DayCountCalendar) {
    queltTDateTime epoch(0.0);
    EXPECT_EQ(epoch.year(), 1899);
    EXPECT_EQ(epoch.month(), 12);
    EXPECT_EQ(epoch.day(), 30);
    EXPECT_EQ(epoch.dayOfWeek(), 7);  // a Saturday
    queltTDateTime leap(2000, 2, 29, 18, 30, 15);
    EXPECT_EQ(leap.year(), 2000);
    EXPECT_EQ(leap.month(), 2);
    EXPECT_EQ(leap.day(), 29);
    EXPECT_EQ(leap.dayOfYear(), 60);
    EXPECT_EQ(leap.hour(), 18);
    EXPECT_EQ(leap.minute(), 30);
    EXPECT_EQ(leap.second(), 15);
    EXPECT_EQ(queltTDateTime(1970, 1, 1).stamp, 25569.0);
    EXPECT_EQ(queltTDateTime(2024, 3, 3).dayOfWeek(), 1);
}

TEST(QueltBuffer, GrowsByBlocksAndReusesThem) {
    queltBuffer buf;
    EXPECT_STREQ(buf.store(nullptr), "");
    EXPECT_EQ(buf.store(""), buf.store(nullptr));
    const char* a = buf.store("陳大文");
    std::string big(2000, 'x');
    const char* b = buf.store(big.c_str());
    EXPECT_EQ(buf.currentCapacity(), 3026u);
    EXPECT_STREQ(a, "陳大文");  // earlier copies stay valid
    EXPECT_EQ(std::string(b), big);
    buf.clear();
    EXPECT_EQ(buf.currentCapacity(), 512u);
    buf.store(big.c_str());
    EXPECT_EQ(buf.currentCapacity(), 3026u);  // the block is reused
}

}  // namespace
