// Scratch files for the store's tests.
#pragma once

#include <string>

// A fresh path (nothing there) under the build's scratch folder.
std::string testPath(const std::string& name);
// Removes a database file and anything the store keeps beside it.
void removeDatabaseFile(const std::string& path);
