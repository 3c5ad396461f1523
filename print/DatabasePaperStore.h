// DatabasePaperStore: the print preview's paper setting kept in the
// database's one PrintPreviewSetup record. Saving replaces the record inside
// the caller's transaction; the window that opened the preview commits or
// rolls back as it always does. GUI thread only.
#pragma once

#include "TPrintPreviewForm.h"

class dbDatabase;

class DatabasePaperStore : public PreviewPaperStore {
public:
    // REQUIRES: `db` is open and outlives the store.
    explicit DatabasePaperStore(dbDatabase& db) : db_(db) {}
    std::optional<PreviewPaperSetting> load() override;
    void save(const PreviewPaperSetting& setting) override;

private:
    dbDatabase& db_;
};
