// Files that appear whole or not at all.
//
// Exports and PDFs are written to a temporary file beside the target and
// renamed over it only once complete, so a full disk or a crash never leaves a
// half-written file under the user's name, and an old file stays as it was
// when writing fails. Writers that take a QIODevice use QSaveFile directly;
// writeReplacing serves those that insist on opening a path themselves.
#pragma once

#include <functional>

#include <QString>

// The outcome of writing a file: ok, or the reason it failed.
struct WriteResult {
    bool ok = false;
    QString error;
};

// Calls write(tempPath) for a fresh temporary path in the target's folder;
// write returns an empty text on success or the reason of its failure. On
// success the temporary file replaces path; otherwise it is removed.
WriteResult writeReplacing(const QString& path,
                           const std::function<QString(const QString& tempPath)>& write);
