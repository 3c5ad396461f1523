/*
 * Reads and writes the print preview's page size, height and width in the PrintPreviewSetup table.
 * load returns nothing while the database is closed or no record is selected. save removes the
 * selected record before inserting the new one.
 */
#include "DatabasePaperStore.h"

#include "Schema.h"
#include "queltCursor.h"

std::optional<PreviewPaperSetting> DatabasePaperStore::load() {
    if (!db_.isOpen()) return std::nullopt;
    queltCursor<PrintPreviewSetup> setup(&db_);
    if (setup.select() == 0) return std::nullopt;
    PreviewPaperSetting s;
    s.pageSize = setup->pageSize;
    s.pageHeight = setup->pageHeight;
    s.pageWidth = setup->pageWidth;
    return s;
}

void DatabasePaperStore::save(const PreviewPaperSetting& s) {
    if (!db_.isOpen()) return;
    queltCursor<PrintPreviewSetup> setup(&db_, dbCursorForUpdate);
    // The remove comes before the insert, so a second save does not add a second record.
    if (setup.select() > 0) setup.remove();
    PrintPreviewSetup record;
    record.pageSize = static_cast<int8_t>(s.pageSize);
    record.pageHeight = s.pageHeight;
    record.pageWidth = s.pageWidth;
    setup.insert(record);
}
