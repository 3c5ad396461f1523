// Start-up of the program on a ten-year database: the time until the main
// window is usable, on an ordinary start and on the first start of a day
// (when the daily backup is due), and how long that backup then takes
// beside the usable window. For comparison it also times the daily backup
// written on the GUI thread before the window answers, as the program did
// before the backup moved to a worker thread.
//
//   brakmoor-startup-bench [--dir DIR] [--works N] [--reps N]
//
// The database: 300 workers, 50 sites and N Work records (default
// 1,000,000: 300 workers over ten years), built once in DIR and copied for
// each run. Every run is a fresh process (as a start of the program is),
// under Qt's offscreen platform; medians are printed.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AutoBackup.h"
#include "BackupSchedule.h"
#include "Housekeeping.h"
#include "OwnerCompany.h"
#include "Schema.h"
#include "queltCursor.h"
#include "queltDatabase.h"

#include "TMainForm.h"

#include <QApplication>

#include "commonDialogs.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void build(const fs::path& dir, int works)
{
    fs::create_directories(dir);
    fs::current_path(dir);
    frameTables();
    queltDatabase db(dbDatabase::dbAllAccess, 1024 * 1024, 4 * 1024 * 1024, 65536, 1);
    if (!db.open("Brakmoor")) {
        std::fprintf(stderr, "cannot create the database in %s\n", dir.c_str());
        std::exit(1);
    }
    createFirstRecords(db, dbDateTime::now());
    setOwnerCompanyName(db, QStringLiteral("新輝工程"));
    std::vector<dbReference<Place>> places;
    std::vector<dbReference<Worker>> workers;
    {
        queltCursor<Place> p(&db, dbCursorForUpdate);
        for (int i = 0; i < 50; ++i) {
            Place rec;
            std::string name = "site" + std::to_string(i);
            rec.name = name.c_str();
            places.push_back(p.insert(rec));
        }
        queltCursor<Worker> w(&db, dbCursorForUpdate);
        for (int i = 0; i < 300; ++i) {
            Worker rec;
            std::string name = "worker" + std::to_string(i), hkid = "A" + std::to_string(100000 + i);
            rec.name = name.c_str();
            rec.hkid = hkid.c_str();
            rec.enterDate = rec.employDate = dbDateTime(2016, 1, 4);
            rec.leaveDate = dbDateTime(0);
            rec.holidayDate = dbDateTime(2099, 1, 4);
            rec.salary = 900;
            workers.push_back(w.insert(rec));
        }
    }
    db.commit();
    const int32_t first = dbDateTime(2016, 1, 4).stamp;
    queltCursor<Work> w(&db, dbCursorForUpdate);
    for (int i = 0; i < works; ++i) {
        Work rec;
        rec.worker = workers[size_t(i) % workers.size()];
        rec.place = places[size_t(i / 7) % places.size()];
        rec.transDate = dbDateTime(first + int32_t(i / int(workers.size())) * 86400 * 365 * 10 / (works / 300 + 1));
        rec.period = (i % 11) ? 1.0f : 0.5f;
        rec.amount = (i % 13) ? 900.0f : 0.0f;
        w.insert(rec);
        if (i % 50000 == 49999) db.commit();
    }
    db.commit();
    db.close();
}

// One start of the program in `dir`; prints "usable backupDone oldWay" ms.
int measure(const fs::path& dir, bool dueToday, bool oldWay)
{
    fs::current_path(dir);
    int argc = 1;
    char name[] = "brakmoor";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    DialogSeam seam;  // a question would wait for a person
    frameTables();
    queltDatabase db(dbDatabase::dbAllAccess, 1024 * 1024, 4 * 1024 * 1024, 65536, 1);
    if (dueToday) {
        // The last daily backup was yesterday's.
        if (!db.open("Brakmoor")) return 1;
        {
            queltCursor<BackupRecord> r(&db, dbCursorForUpdate);
            ensureBackupRecord(db, dbDateTime::today());
            if (r.select() > 0) {
                r->everyday = true;
                r->lastBackupDate = dbDateTime(dbDateTime::today().stamp - 86400);
                r.update();
            }
        }
        db.commit();
        db.close();
    }
    AutoBackupHooks hooks;
    BackupHooks none;
    const Clock::time_point start = Clock::now();
    TMainForm form(db, oldWay ? none : static_cast<BackupHooks&>(hooks));
    form.show();
    if (form.FormShow() != 0) return 2;
    if (oldWay) {
        // What the clerk waited for before: the backup written on this
        // thread before the window answered.
        hooks.startUp(&form, db);
        autoBackupOnStart(db, dbDateTime::today());
        db.commit();
    }
    QApplication::processEvents();
    const Clock::time_point usable = Clock::now();
    // The clerk's first change: it waits while the backup checks and reads
    // the file under the shared lock (reading does not wait).
    {
        queltCursor<Company> c(&db, dbCursorForUpdate);
        Company rec;
        rec.name = "first change";
        c.insert(rec);
    }
    db.commit();
    const Clock::time_point written = Clock::now();
    hooks.waitForBackup(nullptr);
    const Clock::time_point done = Clock::now();
    std::printf("%.1f %.1f %.1f\n", ms(usable - start), ms(done - start), ms(written - usable));
    std::fflush(stdout);
    std::_Exit(0);  // as the program ends: the database is not closed
}

struct Times {
    std::vector<double> usable, done, write;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

Times run(const fs::path& base, const fs::path& runDir, bool dueToday, bool oldWay, int reps)
{
    Times t;
    for (int i = 0; i < reps; ++i) {
        fs::remove_all(runDir);
        fs::create_directories(runDir);
        fs::copy_file(base / "Brakmoor.mem", runDir / "Brakmoor.mem");
        int fds[2];
        if (pipe(fds) != 0) std::exit(1);
        std::fflush(nullptr);  // the child must not print what the parent has buffered
        pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            std::_Exit(measure(runDir, dueToday, oldWay));
        }
        close(fds[1]);
        char buf[128] = {};
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        double usable = 0, done = 0, write = 0;
        if (n <= 0 || std::sscanf(buf, "%lf %lf %lf", &usable, &done, &write) != 3) {
            std::fprintf(stderr, "a run failed (status %d)\n", status);
            std::exit(1);
        }
        t.usable.push_back(usable);
        t.done.push_back(done);
        t.write.push_back(write);
    }
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    fs::path dir = fs::temp_directory_path() / "brakmoor-startup-bench";
    int works = 1000000, reps = 3;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dir" && i + 1 < argc) dir = argv[++i];
        else if (a == "--works" && i + 1 < argc) works = std::atoi(argv[++i]);
        else if (a == "--reps" && i + 1 < argc) reps = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: brakmoor-startup-bench [--dir DIR] [--works N] [--reps N]\n");
            return 2;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    dir = fs::absolute(dir);
    const fs::path base = dir / ("w" + std::to_string(works));
    if (!fs::exists(base / "Brakmoor.mem")) {
        std::printf("building the database (%d Work records) in %s ...\n", works, base.c_str());
        std::fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            build(base, works);
            std::_Exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    }
    std::printf("database: %.1f MB\n", double(fs::file_size(base / "Brakmoor.mem")) / 1e6);
    const fs::path runDir = dir / "run";
    const Times ordinary = run(base, runDir, false, false, reps);
    const Times daily = run(base, runDir, true, false, reps);
    const Times before = run(base, runDir, true, true, reps);
    uintmax_t archive = 0;
    for (const auto& e : fs::directory_iterator(runDir))
        if (e.path().extension() == ".qlb") archive = e.file_size();
    std::printf("archive: %.1f MB\n", double(archive) / 1e6);
    std::printf("%-44s %10s %14s %12s\n", "start (median of runs, ms)", "usable", "backup done", "1st commit");
    std::printf("%-44s %10.1f %14s %12.1f\n", "ordinary start", median(ordinary.usable), "-",
                median(ordinary.write));
    std::printf("%-44s %10.1f %14.1f %12.1f\n", "first start of a day", median(daily.usable), median(daily.done),
                median(daily.write));
    std::printf("%-44s %10.1f %14s %12.1f\n", "first start of a day, backup before window", median(before.usable),
                "-", median(before.write));
    return 0;
}
