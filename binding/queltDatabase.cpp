/*
 * Refuses to open unless the program directory, fixed at the first open, lies on a local file
 * system as judged by the mount's statfs type.
 */
#include "queltDatabase.h"

#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>

// Defaults to the statfs check; tests can assign another probe.
std::function<bool(const std::string&)> queltDatabase::fileSystemProbe = &queltDatabase::isNetworkFileSystem;

bool queltDatabase::isNetworkFileSystem(const std::string& directory) {
    struct statfs fs {};
    if (statfs(directory.c_str(), &fs) != 0) return true;  // cannot tell: do not trust it
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x564C:      // NCP
        case 0x73757245:  // CODA
        case 0x5346414F:  // AFS
        case 0x6B414653:  // kAFS
        case 0x01021997:  // 9P
        case 0x00C36400:  // Ceph
        case 0x47504653:  // GPFS
        case 0x013111A8:  // IBRIX
        case 0x0BD00BD0:  // Lustre
        case 0x19830326:  // FhGFS / BeeGFS
            return true;
        default:
            return false;
    }
}

bool queltDatabase::open(const char* dbName, const char* fileName, int lockTimeout, unsigned commitDelay) {
    // Only the first open probes: later opens reuse the stored directory. A failed lookup or probe
    // leaves it empty, so the next open tries again.
    if (programDirectory.empty()) {
        std::error_code ec;
        std::string cwd = std::filesystem::current_path(ec).string();
        if (ec || fileSystemProbe(cwd)) return false;
        programDirectory = cwd;
    }
    name = dbName;
    // An explicit fileName skips the directory; otherwise name "a" gives "<dir>/a.mem".
    std::string file = fileName ? std::string(fileName) : (std::filesystem::path(programDirectory) / (name + ".mem")).string();
    return dbDatabase::open(dbName, file.c_str(), lockTimeout, commitDelay);
}
