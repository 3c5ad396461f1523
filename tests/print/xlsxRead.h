// Reading .xlsx files back in the print tests: the zip members through
// libarchive (independent of the writer) and the cells of a sheet's XML.
#pragma once

#include <map>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

// The members of a zip, read with libarchive (independent of the writer).
inline std::map<QString, QByteArray> unzip(const QString& path)
{
    std::map<QString, QByteArray> files;
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 16384) != ARCHIVE_OK) {
        ADD_FAILURE() << archive_error_string(a);
        archive_read_free(a);
        return files;
    }
    archive_entry* e = nullptr;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
        QByteArray data;
        char buf[8192];
        la_ssize_t n;
        while ((n = archive_read_data(a, buf, sizeof buf)) > 0)
            data.append(buf, n);
        files[QString::fromUtf8(archive_entry_pathname(e))] = data;
    }
    archive_read_free(a);
    return files;
}

struct XlsxCell {
    QString type;    // "s" shared string, "" number
    QString style;
    QString value;
};

inline std::map<QString, XlsxCell> sheetCells(const QByteArray& xml)
{
    std::map<QString, XlsxCell> cells;
    QXmlStreamReader r(xml);
    QString ref;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("c")) {
            ref = r.attributes().value("r").toString();
            cells[ref] = {r.attributes().value("t").toString(), r.attributes().value("s").toString(), {}};
        } else if (r.isStartElement() && r.name() == QLatin1String("v")) {
            cells[ref].value = r.readElementText();
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return cells;
}

inline QStringList sharedStrings(const QByteArray& xml)
{
    QStringList strings;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("t"))
            strings << r.readElementText();
    }
    return strings;
}
