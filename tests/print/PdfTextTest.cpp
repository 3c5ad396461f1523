// The text layer of our PDFs: what a reader copies or searches must be the
// characters printed, for every character of the demo contractor's names,
// sites, builders, streets, jobs and companies.
#include <QFont>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "../ui/QtTestApp.h"
#include "PrintDocument.h"
#include "demoData.h"
#include "pdfToUnicode.h"
#include "testFiles.h"

namespace {

QString withoutSpace(QString s)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return s.remove(space);
}

}  // namespace

TEST(PdfText, EveryDemoCharacterReadsBackAsPrinted)
{
    QStringList lines;
    QString line;
    for (const std::string& t : demoTexts()) {
        line += QString::fromStdString(t) + QLatin1Char(' ');
        if (line.size() > 30) {
            lines << line.trimmed();
            line.clear();
        }
    }
    lines << line.trimmed();
    // Characters that the face draws with a radical's glyph, named here so
    // that the test keeps them whatever the demo's lists become.
    lines << QStringLiteral("民 日 金 方 長 黃 齊 龍 見 言 門 馬 魚 鳥 麥 食");

    PrintDocument doc;
    QFont font;
    font.setPointSize(12);
    for (int i = 0; i < lines.size(); ++i)
        doc.drawText(40, 40 + 24 * i, lines[i], PrintDocument::canvasFont(font));
    const QString pdf = scratchDir(QStringLiteral("pdf-text")) + QStringLiteral("/names.pdf");
    ASSERT_TRUE(doc.writePdf(pdf).ok);
    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));

    const QString expected = withoutSpace(lines.join(QString()));
    const QString got = withoutSpace(text);
    ASSERT_EQ(got.size(), expected.size()) << got.toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got.at(i), expected.at(i)) << "at " << i << ": printed " << QString(expected.at(i)).toStdString()
                                             << ", read " << QString(got.at(i)).toStdString() << " U+"
                                             << QString::number(got.at(i).unicode(), 16).toStdString();
}

// The repair rewrites destination codes only, in place, so the file's byte
// offsets stay valid; a radical with a decomposition and one known only to
// the face are both mended.
TEST(PdfText, RepairRewritesRadicalsInPlace)
{
    const QByteArray pdf =
        "%PDF-1.4\n5 0 obj\n<< /ToUnicode 6 0 R >>\nendobj\n6 0 obj\n<< /Length 99 >>\nstream\n"
        "2 beginbfchar\n<0001> <2F47>\n<0002> <2EA0>\nendbfchar\n"
        "1 beginbfrange\n<0003> <0004> <2F47>\nendbfrange\nendstream\nendobj\n";
    const QByteArray repaired = repairPdfToUnicode(pdf);
    EXPECT_EQ(repaired.size(), pdf.size());
    EXPECT_TRUE(repaired.contains("<0001> <65E5>"));   // ⽇ -> 日
    EXPECT_TRUE(repaired.contains("<0002> <6C11>"));   // ⺠ -> 民
    EXPECT_TRUE(repaired.contains("<0003> <0004> <65E5>"));
}
