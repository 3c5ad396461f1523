/*
 * Hands each test a fresh scratch path, under BRAKMOOR_TEST_TMP or the system temp folder, in a
 * per-process folder with a numbered file name.
 */
#include "test_util.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

std::string testPath(const std::string& name) {
    static std::atomic<int> counter{0};
    const char* base = std::getenv("BRAKMOOR_TEST_TMP");
    std::filesystem::path dir = base ? base : std::filesystem::temp_directory_path();
    dir /= "p" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    auto p = dir / (std::to_string(++counter) + "-" + name);
    // Clears anything an earlier run left at this path.
    std::filesystem::remove(p);
    return p.string();
}

void removeDatabaseFile(const std::string& path) { std::filesystem::remove(path); }
