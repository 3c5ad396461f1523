// What a clerk waits for on an office of ten years: the start-up, opening
// a worker's work sheet, a half month's salary for every worker, the
// all-time site report, a year's worker report, a payment, a half month's
// payslips and the continuous contract of every worker, each through
// the program's own windows and the functions their buttons call, under
// Qt's offscreen platform.
//
//   brakmoor-clerk-timings [--file DEMO] [--years N] [--reps N] [--dir DIR]
//
// DEMO defaults to DIR/demo-<N>y.mem (DIR /tmp/brakmoor-clerk, N 10), which
// is written once by `brakmoor-db demo --years N` when it is missing. Each
// run copies it as Brakmoor.mem into DIR/run and measures in a fresh
// process, as a start of the program is; the medians are printed with the
// goal of 0.3 s for each, on the clock and in processor time.
//
// The demo's last month (September 2026) has its first half paid and its
// second half open: the salary calculated is that second half, the payment
// pays its first row, the work sheet shows the first worker's September
// and the worker report is the year 2025.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AutoBackup.h"
#include "Housekeeping.h"
#include "OwnerCompany.h"
#include "Schema.h"
#include "cardAlert.h"
#include "employmentLaw.h"
#include "payslip.h"
#include "queltCursor.h"
#include "queltDatabase.h"
#include "reportRules.h"
#include "salaryStore.h"
#include "settingsRules.h"

#include "MainCommands.h"
#include "TDatePicker.h"
#include "TMainForm.h"
#include "TReportForm.h"
#include "TWorkForm.h"
#include "TWorkerSalaryForm.h"
#include "installedWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "commonDialogs.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The process's processor time in ms: on a machine shared with other work
// the clock also counts the waits for a processor, this does not.
double cpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A step's time on the clock and in the processor.
struct Stopwatch {
    Clock::time_point start = Clock::now();
    double cpu = cpuMs();
    void stop(double* wall, double* used) const
    {
        *wall = ms(Clock::now() - start);
        *used = cpuMs() - cpu;
    }
};

const char* const kSteps[] = {
    "start-up: open, housekeeping, main window usable",
    "work sheet: opened on a worker's month",
    "salary: a half month, every worker (計算)",
    "site report, all time (地盤總檢)",
    "worker report, one year (工人時檢)",
    "payment of one row, the list calculated again",
    "payslips of a half month, read for the preview (列印糧單)",
    "continuous contract of every worker, read for the table (連續性合約)",
};
constexpr int kStepCount = 8;

// One start of the program in `dir`; writes the steps' milliseconds to
// `out`. Returns 0, or a failure's code.
int measure(const fs::path& dir, int out)
{
    fs::current_path(dir);
    int argc = 1;
    char name[] = "brakmoor";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    DialogSeam seam;  // a message or question would wait for a person
    installCommandWindows();
    // The start-up notice the program shows: the card alerts, computed as
    // the window computes them, not shown.
    startupNotice() = [](QWidget*, queltDatabase& db) {
        (void)cardAlerts(db, QDate::currentDate(), cardAlertDays(db));
    };
    queltDatabase db(dbDatabase::dbAllAccess, 1024 * 1024, 4 * 1024 * 1024, 65536, 1);
    AutoBackupHooks hooks;
    double t[kStepCount] = {}, cpu[kStepCount] = {};

    Stopwatch watch;
    TMainForm mainForm(db, hooks);
    mainForm.show();
    if (mainForm.FormShow() != 0)
        return 2;
    QApplication::processEvents();
    watch.stop(&t[0], &cpu[0]);
    hooks.waitForBackup(nullptr);  // a daily backup of the first start, outside the other clocks
    const QString owner = ownerCompanyName(db);

    dbReference<Worker> worker;
    {
        queltCursor<Worker> workers(&db);
        if (workers.select() > 0)
            worker = workers.currentId();
        db.commit();
    }

    // The work sheet as the program opens it again on the worker and month
    // it showed last (openWorkSheet, recallShown).
    watch = Stopwatch();
    {
        TWorkForm sheet(&mainForm, db, owner);
        std::vector<dbReference<Place>> refs;
        QStringList names;
        allPlaces(db, refs, names);
        sheet.setPlaces(refs, names);
        {
            const QSignalBlocker quiet(sheet.month);
            sheet.year->setText(QStringLiteral("2026"));
            sheet.month->setCurrentIndex(8);
        }
        sheet.fillCalendar();
        sheet.setWorker(worker);
        sheet.show();
        QApplication::processEvents();
        watch.stop(&t[1], &cpu[1]);
        db.rollback();  // the sheet wrote nothing; as the program ends a sheet left with Esc
    }

    TWorkerSalaryForm salary(&mainForm, db, owner);
    salary.year->setText(QStringLiteral("2026"));
    salary.month->setCurrentIndex(8);
    salary.secondPart->setChecked(true);
    salary.monthChange();
    salary.show();
    QApplication::processEvents();
    watch = Stopwatch();
    salary.calculateSalary();
    QApplication::processEvents();
    watch.stop(&t[2], &cpu[2]);
    if (!salary.calculation() || salary.calculation()->rows.empty())
        return 3;

    {
        TReportForm report(&mainForm, db);
        report.show();
        QApplication::processEvents();
        watch = Stopwatch();
        report.runReport(siteKind);
        QApplication::processEvents();
        watch.stop(&t[3], &cpu[3]);
        report.fromDate->setDate(QDate(2025, 1, 1));
        report.transDate->setDate(QDate(2025, 12, 31));
        watch = Stopwatch();
        report.runReport(workerPeriodKind);
        QApplication::processEvents();
        watch.stop(&t[4], &cpu[4]);
        db.rollback();  // the report centre only reads
    }

    // "個別出糧" after the pay record dialog's OK: the payment, then the
    // list calculated again (the message between is the seam's).
    const TWorkerSalaryForm::Calculation calc = *salary.calculation();
    const TWorkerSalaryForm::CalculatedRow& row = calc.rows.front();
    std::vector<CompanyChoice> companies = companyChoices(db);
    if (companies.empty())
        return 4;
    const PayRecordInput record{companies.front().ref, QDateTime(QDate(2026, 10, 5), QTime(10, 0)), QString(),
                                QStringLiteral("HS900001")};
    watch = Stopwatch();
    const QString refused = payWorker(db, calc.request, row.cells, record);
    salary.calculateSalary();
    QApplication::processEvents();
    watch.stop(&t[5], &cpu[5]);
    if (!refused.isEmpty()) {
        std::fprintf(stderr, "the payment was refused: %s\n", refused.toUtf8().constData());
        return 5;
    }
    // "列印糧單" on the salary window: the half's slips read, as the
    // preview gets them (the preview's drawing is not counted).
    watch = Stopwatch();
    const std::vector<Payslip> slips = payslipsOf(db, 2026, 9, PayPart::firstHalf);
    watch.stop(&t[6], &cpu[6]);
    db.rollback();
    if (slips.empty())
        return 7;

    // The employment law window's continuous contract on the day the demo
    // ends: every worker's weeks since he was hired.
    watch = Stopwatch();
    const std::vector<ContractRow> contracts = continuousContractRows(db, QDate(2026, 9, 30));
    watch.stop(&t[7], &cpu[7]);
    db.rollback();
    if (contracts.empty())
        return 8;
    double both[2 * kStepCount];
    std::copy(t, t + kStepCount, both);
    std::copy(cpu, cpu + kStepCount, both + kStepCount);
    if (write(out, both, sizeof both) != sizeof both)
        return 6;
    std::_Exit(0);  // as the program ends: the database is not closed
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

fs::path ownDirectory()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

}  // namespace

int main(int argc, char** argv)
{
    fs::path dir = "/tmp/brakmoor-clerk";
    fs::path file;
    int years = 10, reps = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dir" && i + 1 < argc) dir = argv[++i];
        else if (a == "--file" && i + 1 < argc) file = argv[++i];
        else if (a == "--years" && i + 1 < argc) years = std::atoi(argv[++i]);
        else if (a == "--reps" && i + 1 < argc) reps = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: brakmoor-clerk-timings [--file DEMO] [--years N] [--reps N] [--dir DIR]\n");
            return 2;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv("TZ", "Asia/Hong_Kong", 0);
    dir = fs::absolute(dir);
    fs::create_directories(dir);
    if (file.empty()) {
        file = dir / ("demo-" + std::to_string(years) + "y.mem");
        if (!fs::exists(file)) {
            const fs::path tool = ownDirectory().parent_path() / "tools" / "brakmoor-db";
            const std::string command =
                "'" + tool.string() + "' demo '" + file.string() + "' --years " + std::to_string(years);
            std::printf("writing the demo: %s\n", command.c_str());
            std::fflush(stdout);
            if (std::system(command.c_str()) != 0) {
                std::fprintf(stderr, "the demo could not be written\n");
                return 1;
            }
        }
    }
    file = fs::absolute(file);
    std::printf("database: %s, %.1f MB\n", file.c_str(), double(fs::file_size(file)) / 1e6);
    const fs::path runDir = dir / "run";
    std::vector<std::vector<double>> times(kStepCount), cpuTimes(kStepCount);
    for (int r = 0; r < reps; ++r) {
        fs::remove_all(runDir);
        fs::create_directories(runDir);
        fs::copy_file(file, runDir / "Brakmoor.mem");
        int fds[2];
        if (pipe(fds) != 0) return 1;
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::_Exit(measure(runDir, fds[1]));
        }
        close(fds[1]);
        double t[2 * kStepCount] = {};
        const ssize_t n = read(fds[0], t, sizeof t);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (n != ssize_t(sizeof t)) {
            std::fprintf(stderr, "a run failed (status %d)\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            return 1;
        }
        for (int s = 0; s < kStepCount; ++s) {
            times[size_t(s)].push_back(t[s]);
            cpuTimes[size_t(s)].push_back(t[kStepCount + s]);
        }
    }
    // The clock is what the clerk waits; the processor time is what the
    // step costs, without the waits of a shared machine.
    std::printf("%10s %10s %8s  %s\n", "clock ms", "cpu ms", "< 300", "what the clerk waits for (medians)");
    bool allWithin = true;
    for (int s = 0; s < kStepCount; ++s) {
        const double m = median(times[size_t(s)]);
        allWithin = allWithin && m < 300;
        std::printf("%10.1f %10.1f %8s  %s\n", m, median(cpuTimes[size_t(s)]), m < 300 ? "yes" : "NO", kSteps[s]);
    }
    std::printf(allWithin ? "every step within 0.3 s\n" : "not every step within 0.3 s\n");
    return 0;
}
