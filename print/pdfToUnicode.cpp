#include "pdfToUnicode.h"

#include <utility>

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>

namespace {

bool isRadical(char16_t u)
{
    // CJK radicals supplement, Kangxi radicals, CJK strokes: all below the
    // ideographs, so a glyph shared with an ideograph is named by them.
    return (u >= 0x2E80 && u <= 0x2FDF) || (u >= 0x31C0 && u <= 0x31EF);
}

// Radicals that the printing face draws with the very glyph of an ideograph
// (民 and the supplement's ⺠ have no decomposition linking them; the font's
// character map does). Unified ideographs are preferred to extension A.
const QHash<char16_t, char16_t>& fontRadicals()
{
    static const QHash<char16_t, char16_t> map = [] {
        QHash<char16_t, char16_t> m;
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return m;
        QFont font(QStringLiteral("Noto Sans CJK TC"));
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid())
            return m;
        QHash<quint32, char16_t> ideographOfGlyph;
        auto collect = [&](char16_t first, char16_t last) {
            QString text;
            for (char32_t u = first; u <= last; ++u)
                text += QChar(char16_t(u));
            const QList<quint32> glyphs = raw.glyphIndexesForString(text);
            for (qsizetype i = 0; i < glyphs.size() && i < text.size(); ++i)
                if (glyphs[i] != 0 && !ideographOfGlyph.contains(glyphs[i]))
                    ideographOfGlyph.insert(glyphs[i], text.at(i).unicode());
        };
        collect(0x4E00, 0x9FFF);
        collect(0x3400, 0x4DBF);
        for (auto [first, last] : {std::pair<char16_t, char16_t>{0x2E80, 0x2FDF}, {0x31C0, 0x31EF}}) {
            QString text;
            for (char32_t u = first; u <= last; ++u)
                text += QChar(char16_t(u));
            const QList<quint32> glyphs = raw.glyphIndexesForString(text);
            for (qsizetype i = 0; i < glyphs.size() && i < text.size(); ++i) {
                const auto found = ideographOfGlyph.constFind(glyphs[i]);
                if (glyphs[i] != 0 && found != ideographOfGlyph.cend())
                    m.insert(text.at(i).unicode(), *found);
            }
        }
        return m;
    }();
    return map;
}

// The ideograph a radical stands for, or 0 when it has none: its
// compatibility decomposition (the Kangxi radicals), else the ideograph the
// printing face draws with the same glyph.
char16_t ideographFor(char16_t radical)
{
    if (!isRadical(radical))
        return 0;
    const QString n = QString(QChar(radical)).normalized(QString::NormalizationForm_KC);
    if (n.size() == 1) {
        const char16_t u = n.at(0).unicode();
        if (u >= 0x3400 && u <= 0x9FFF)
            return u;
    }
    return fontRadicals().value(radical, 0);
}

// Rewrites the destination codes of one uncompressed CMap stream in place:
// the last token of each bfchar line, everything after the source range of
// each bfrange line.
void repairCMap(char* data, qsizetype size)
{
    enum class Section { None, Char, Range } section = Section::None;
    qsizetype line = 0;
    while (line < size) {
        qsizetype end = line;
        while (end < size && data[end] != '\n')
            ++end;
        const QByteArray text = QByteArray::fromRawData(data + line, end - line).trimmed();
        if (text.endsWith("beginbfchar"))
            section = Section::Char;
        else if (text.endsWith("beginbfrange"))
            section = Section::Range;
        else if (text.startsWith("endbf"))
            section = Section::None;
        else if (section != Section::None) {
            // Skip the source codes: one in bfchar, two in bfrange.
            int skip = section == Section::Char ? 1 : 2;
            for (qsizetype i = line; i < end; ++i) {
                if (data[i] != '<')
                    continue;
                qsizetype close = i + 1;
                while (close < end && data[close] != '>')
                    ++close;
                if (skip > 0) {
                    --skip;
                } else if (close - i - 1 == 4) {
                    bool ok = false;
                    const auto code = static_cast<char16_t>(QByteArray(data + i + 1, 4).toUInt(&ok, 16));
                    const char16_t ideograph = ok ? ideographFor(code) : 0;
                    if (ideograph) {
                        const QByteArray hex = QByteArray::number(ideograph, 16).toUpper().rightJustified(4, '0');
                        std::copy(hex.begin(), hex.end(), data + i + 1);
                    }
                }
                i = close;
            }
        }
        line = end + 1;
    }
}

}  // namespace

QByteArray repairPdfToUnicode(const QByteArray& pdf)
{
    QByteArray out = pdf;
    static const QRegularExpression ref(QStringLiteral(R"(/ToUnicode (\d+) 0 R)"));
    QSet<QByteArray> objects;
    const QString latin = QString::fromLatin1(pdf);
    for (auto it = ref.globalMatch(latin); it.hasNext();)
        objects.insert(it.next().captured(1).toLatin1());

    for (const QByteArray& number : objects) {
        const qsizetype obj = out.indexOf("\n" + number + " 0 obj");
        if (obj < 0)
            continue;
        const qsizetype stream = out.indexOf("stream\n", obj);
        const qsizetype endStream = out.indexOf("endstream", stream);
        if (stream < 0 || endStream < 0)
            continue;
        // Compressed maps would change length when rewritten; ours are plain.
        if (out.mid(obj, stream - obj).contains("/Filter"))
            continue;
        const qsizetype begin = stream + 7;
        repairCMap(out.data() + begin, endStream - begin);
    }
    return out;
}

QString repairPdfFileToUnicode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return file.errorString();
    const QByteArray pdf = file.readAll();
    const QByteArray repaired = repairPdfToUnicode(pdf);
    if (repaired == pdf)
        return {};
    if (!file.seek(0) || file.write(repaired) != repaired.size() || !file.flush())
        return file.errorString();
    return {};
}
