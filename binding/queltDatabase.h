// queltDatabase: the program's one database object. It opens the database
// by name in the program directory (the current directory at the first
// open) and refuses a directory on a network file system, where shared
// mappings and locks are unreliable.
//
// The program creates one instance before the main window and opens it as
// open("Brakmoor"): the file is "Brakmoor.mem" in the program directory.
// REQUIRES: used from the user-interface thread.
#pragma once

#include <functional>
#include <string>

#include "database.h"

class queltDatabase : public dbDatabase {
public:
    explicit queltDatabase(dbAccessType type = dbAllAccess, size_t dbInitSize = 1024 * 1024,
                           size_t dbExtensionQuantum = 4 * 1024 * 1024, size_t dbInitIndexSize = 64 * 1024,
                           int nThreads = 1)
        : dbDatabase(type, dbInitSize, dbExtensionQuantum, dbInitIndexSize, nThreads) {}

    // Returns false at once, opening and creating nothing, when the program
    // directory lies on a network file system. The file name defaults to
    // "<name>.mem" in the program directory.
    bool open(const char* name, const char* fileName = nullptr, int lockTimeout = dbWaitForever,
              unsigned commitDelay = 0);

    // The program directory, formed by the first open and kept for later
    // opens (after a restore) even if the current directory changed.
    const std::string& getPath() const { return programDirectory; }
    const std::string& getName() const { return name; }

    // Is the directory on a network file system? Tests replace the probe.
    static bool isNetworkFileSystem(const std::string& directory);
    static std::function<bool(const std::string&)> fileSystemProbe;

private:
    std::string programDirectory;
    std::string name;
};
