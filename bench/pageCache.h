#pragma once
// Reads a file through, so that a measurement starts with it in the page
// cache, as on a machine that has used it lately. Some machines page out a
// file left unused for a second or two; a run then read it from disk
// inside the clock, and which run did was chance.

#include <cstdio>
#include <string>

inline void readThrough(const std::string& file)
{
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return;
    static char buf[1 << 20];
    while (std::fread(buf, 1, sizeof buf, f) == sizeof buf) {
    }
    std::fclose(f);
}
