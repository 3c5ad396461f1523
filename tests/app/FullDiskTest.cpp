// The real program on a disk that is full, read-only, or holds a newer
// program's database: it ends with its Chinese message and exit code,
// never with a signal, and what was committed before is all there.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "Housekeeping.h"
#include "OwnerCompany.h"
#include "QtTestApp.h"
#include "Schema.h"
#include "small_disk.h"
#include "check.h"
#include "queltCursor.h"
#include "queltDatabase.h"

namespace {

const QString diskFull = QStringLiteral("message: 磁碟已滿");

// The program's run ended by itself with `code`, showing a message that
// begins with `message` and says what to do.
void expectEnded(ProgramRun& program, int code, const QString& message, const QString& advice)
{
    EXPECT_EQ(program.exitCode(), code) << program.errors.toStdString();  // -1: a signal or no end
    EXPECT_TRUE(program.errors.contains(message)) << program.errors.toStdString();
    EXPECT_TRUE(program.errors.contains(advice)) << program.errors.toStdString();
    EXPECT_FALSE(program.errors.contains(QStringLiteral("brakmoor: started"))) << program.errors.toStdString();
}

// Allocated bytes of the committed bitmap.
uint64_t allocatedBytes(dbDatabase& db)
{
    uint64_t used = 0;
    db.beginTransaction(dbDatabase::dbSharedLock);
    for (oid_t p = dbBitmapId; p < dbFirstUserId && !dbIsFreeEntry(db.getPos(p)); p++) {
        const byte* bm = db.getObject(p);
        for (size_t i = 0; i < dbPageSize; i++)
            used += uint64_t(__builtin_popcount(bm[i])) * dbAllocationQuantum;
    }
    db.commit();
    return used;
}

// A database with `company` and workers whose leave is due, filled until
// the renewal of them all (which copies every worker) cannot fit in the
// file as it is. Left dirty, as the program leaves it.
void workersDueFillingTheFile(const std::filesystem::path& file)
{
    frameTables();
    queltDatabase db;
    ASSERT_TRUE(db.open("Brakmoor", file.c_str()));
    const dbDateTime now = dbDateTime::now();
    createFirstRecords(db, now);
    ASSERT_TRUE(setOwnerCompanyName(db, QStringLiteral("新輝")));
    db.commit();
    const std::string remark(1500, 'r');
    int n = 0;
    // Each worker's copy takes about as much as the worker: stop once the
    // free space is well below what all the copies take.
    while (double(db.getMappedSize() - allocatedBytes(db)) > 0.6 * n * remark.size()) {
        queltCursor<Worker> workers(&db, dbCursorForUpdate);
        for (int i = 0; i < 20; ++i, ++n) {
            const std::string hkid = "A" + std::to_string(1000000 + n);
            Worker w;
            w.hkid = hkid.c_str();
            w.remark = remark.c_str();
            w.enterDate = w.employDate = dbDateTime(2015, 1, 1);
            w.holidayDate = dbDateTime(2020, 3, 10);
            w.leaveDate = dbDateTime(0);
            workers.insert(w);
        }
        db.commit();
    }
    db.detach();
}

// The workers' leave dates are as the setup left them, and the file is sound.
void expectLastCommitIntact(const std::filesystem::path& file)
{
    frameTables();
    queltDatabase db;
    ASSERT_TRUE(db.open("Brakmoor", file.c_str()));
    EXPECT_EQ(checkDatabase(db), std::vector<std::string>{});
    EXPECT_EQ(ownerCompanyName(db), QStringLiteral("新輝"));
    queltCursor<Worker> workers(&db);
    ASSERT_GT(workers.select(), 100);
    do
        EXPECT_EQ(workers->holidayDate.stamp, dbDateTime(2020, 3, 10).stamp);
    while (workers.next());
    db.commit();
    db.close();
}

TEST(FullDisk, FirstStartEndsWithTheMessage)
{
    SmallDisk disk(4 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    disk.fill();
    ProgramRun program(disk.path(), QStringLiteral("text:新輝;no"));
    expectEnded(program, 3, diskFull, QStringLiteral("騰出空間"));
    // Nothing half made: at most an empty file, which the next start formats.
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(disk.path() / "Brakmoor.mem", ec), 0u);

    disk.freeUp();
    ProgramRun again(disk.path(), QStringLiteral("text:新輝;no"));
    EXPECT_TRUE(again.waitForLine(QStringLiteral("brakmoor: started"))) << again.errors.toStdString();
}

// A dirty database whose empty pages are holes (as files grown by earlier
// versions, copied or restored are): mapping and recovering it on a full
// disk used to end the program with SIGBUS.
TEST(FullDisk, RecoveringStartEndsWithTheMessage)
{
    SmallDisk disk(8 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    const std::filesystem::path made = newDataFolder("made") / "Brakmoor.mem";
    workersDueFillingTheFile(made);
    const std::filesystem::path file = disk.path() / "Brakmoor.mem";
    SmallDisk::copySparse(made, file);
    disk.fill();

    ProgramRun program(disk.path(), QStringLiteral("yes"));
    expectEnded(program, 3, diskFull, QStringLiteral("騰出空間"));

    disk.freeUp();
    expectLastCommitIntact(file);
}

// The start-up's leave renewal needs the file to grow; the disk refuses.
TEST(FullDisk, GrowingCommitRollsBackAndEndsWithTheMessage)
{
    SmallDisk disk(8 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    const std::filesystem::path file = disk.path() / "Brakmoor.mem";
    workersDueFillingTheFile(file);
    const auto sizeBefore = std::filesystem::file_size(file);
    disk.fill();

    ProgramRun program(disk.path(), QStringLiteral("yes"));
    expectEnded(program, 3, diskFull, QStringLiteral("剛才未儲存的修改已經取消"));
    EXPECT_TRUE(program.errors.contains(QStringLiteral("個工人過了假期到期日"))) << program.errors.toStdString();
    EXPECT_EQ(std::filesystem::file_size(file), sizeBefore);

    disk.freeUp();
    expectLastCommitIntact(file);
}

TEST(FullDisk, ReadOnlyDatabaseFileIsToldAsSuch)
{
    SmallDisk disk(4 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    {
        ProgramRun first(disk.path(), QStringLiteral("text:新輝;no"));
        ASSERT_TRUE(first.waitForLine(QStringLiteral("brakmoor: started"))) << first.errors.toStdString();
        first.kill();
    }
    ASSERT_TRUE(disk.makeReadOnly());
    ProgramRun program(disk.path(), QStringLiteral("1"));
    expectEnded(program, 1, QStringLiteral("message: 資料庫檔案 Brakmoor.mem 不能寫入"),
                QStringLiteral("寫入權限"));
}

// A database of a newer program, by its store version or by its schema
// version, is refused and left exactly as it was.
TEST(NewerDatabase, IsRefusedAndLeftAlone)
{
    for (const bool storeVersion : {true, false}) {
        SCOPED_TRACE(storeVersion ? "store version" : "schema version");
        const std::filesystem::path folder = newDataFolder("newer");
        const std::filesystem::path file = folder / "Brakmoor.mem";
        {
            frameTables();
            queltDatabase db;
            ASSERT_TRUE(db.open("Brakmoor", file.c_str()));
            createFirstRecords(db, dbDateTime::now());
            ASSERT_TRUE(setOwnerCompanyName(db, QStringLiteral("新輝")));
            if (!storeVersion) {
                queltCursor<Config> config(&db, dbCursorForUpdate);
                config.select();
                config->version = currentSchemaVersion + 1;
                config.update();
            }
            db.commit();
            db.close();
        }
        if (storeVersion) {
            std::FILE* f = std::fopen(file.c_str(), "r+b");
            const int32_t minor = 87;
            std::fseek(f, offsetof(dbHeader, versionMinor), SEEK_SET);
            std::fwrite(&minor, sizeof minor, 1, f);
            std::fclose(f);
        }
        const std::string before = [&] {
            std::FILE* f = std::fopen(file.c_str(), "rb");
            std::string s(std::filesystem::file_size(file), '\0');
            EXPECT_EQ(std::fread(s.data(), 1, s.size(), f), s.size());
            std::fclose(f);
            return s;
        }();
        ProgramRun program(folder, QStringLiteral("1"));
        expectEnded(program, 1, QStringLiteral("message: 資料庫由較新版本的系統建立"), QStringLiteral("請使用較新版本的系統"));
        std::FILE* f = std::fopen(file.c_str(), "rb");
        std::string after(std::filesystem::file_size(file), '\0');
        EXPECT_EQ(std::fread(after.data(), 1, after.size(), f), after.size());
        std::fclose(f);
        EXPECT_TRUE(after == before);
    }
}

}  // namespace
