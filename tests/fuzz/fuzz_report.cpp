// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Any bytes as a results folder, made by a class that means harm: kurstest-report reads
// it, and writes the HTML page and the workbook. The input is cut at each byte 0x1E into
// up to eight parts; a part's first byte says what it becomes (see makeFile()), the rest
// is its bytes: a record, a journal, a bank beside the records or in the class folder
// above them, a hidden copy, a name with markup, U+202E or control characters, a link to
// a record outside the folder, a folder or a pipe under a record's name, or a file of
// another kind. In a record, a bank sum of 64 "f" stands for the sum of the first bank
// part and 64 "e" for the second's, so that records can name banks the fuzzer changes.
// Then: every file is read, refused with a reason, or passed over as its kind says; what
// is counted is in bounds; the page is valid UTF-8 whose every tag, attribute and entity
// is one the page itself writes, with each name and file shown escaped; the workbook is a
// zip of well-formed XML, or there is an error saying why not.
// The folder is made in a scratch folder under TMPDIR (tools/fuzz points it at memory).

#include "Invariants.h"
#include "report/Checks.h"
#include "report/Html.h"
#include "report/Reading.h"
#include "report/Xlsx.h"
#include "results/Record.h"
#include "scoring/Scoring.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace {

using fuzzing::fail;
using fuzzing::now;

constexpr char separator = '\x1e';
constexpr int maxParts = 8;
const QByteArray firstBankSum(64, 'f'), secondBankSum(64, 'e');

// What the reader should make of a file, by its kind.
enum class Fate {
    Read,    // a record or journal: counted, set apart, refused with a reason, or (journals
             // without the columns, records seen before) passed over
    Refused, // a link or a file that is not regular: named among the skipped
    Ignored, // hidden, a bank, another kind of file: neither read nor named
};

struct Made
{
    QString path; // as the report names it
    Fate fate = Fate::Read;
    QByteArray bytes;  // what a record or journal holds
    bool link = false; // refused as a link
};

struct Folders
{
    QString classFolder, results;
};

const Folders &folders()
{
    static QTemporaryDir scratch;
    static const Folders made{scratch.filePath(QStringLiteral("class")),
                              scratch.filePath(QStringLiteral("class/results"))};
    if (!scratch.isValid())
        fail("no scratch folder");
    return made;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot write a file of the folder");
}

// Names a student cannot type in the window but can give a file (no '/', which no file
// name holds).
QString oddName(int variant, int n)
{
    switch (variant) {
    case 0:
        return QStringLiteral("<img src=x onerror=alert(%1)>&amp;\".json").arg(n);
    case 1:
        return QStringLiteral("\u202Enosj.%1.json").arg(n); // shows what follows backwards
    case 2:
        return QStringLiteral("\x01\x1b[31m%1\t.csv").arg(n);
    default:
        return QStringLiteral("Иванов %1.JSON").arg(n);
    }
}

// Makes the file for one part: `b` is its first byte. The low three bits are the kind;
// the next bits vary it.
Made makeFile(std::uint8_t b, const QByteArray &bytes, int n)
{
    const Folders &at = folders();
    const QDir results(at.results), above(at.classFolder);
    const QString suffix = (b & 8) ? QStringLiteral(".csv") : QStringLiteral(".json");
    Made made;
    made.bytes = bytes;
    switch (b & 7) {
    case 0:
        made.path = results.filePath(QStringLiteral("%1.json").arg(n));
        break;
    case 1:
        made.path = results.filePath(QStringLiteral("journal-%1.csv").arg(n));
        break;
    case 2: {
        // A bank, where the reader looks for one: beside the records, or in the class's
        // folder above them; under a course's name or as a copy.
        const QString name = (b & 32)  ? QStringLiteral("copy-%1.bse").arg(n)
                             : (b & 8) ? QStringLiteral("Quest2.bse")
                                       : QStringLiteral("Quest.bse");
        made.path = ((b & 16) ? above : results).filePath(name);
        made.fate = Fate::Ignored;
        break;
    }
    case 3:
        made.path = results.filePath(QStringLiteral(".%1").arg(n) + suffix);
        made.fate = Fate::Ignored;
        break;
    case 4:
        made.path = results.filePath(oddName((b >> 3) & 3, n));
        break;
    case 5: {
        // A link to a file outside the folder, which must never be read through it.
        made.path = results.filePath(QStringLiteral("link-%1").arg(n) + suffix);
        const QString target = above.filePath(QStringLiteral("outside-%1").arg(n) + suffix);
        writeFile(target, bytes);
        if (::symlink(QFile::encodeName(target).constData(),
                      QFile::encodeName(made.path).constData()) != 0)
            fail("cannot make a link");
        made.fate = Fate::Refused;
        made.link = true;
        return made;
    }
    case 6:
        // A folder, or a pipe that nobody writes: opening it must not wait.
        made.path = results.filePath(QStringLiteral("special-%1").arg(n) + suffix);
        if ((b & 16) ? ::mkfifo(QFile::encodeName(made.path).constData(), 0600) != 0
                     : !results.mkdir(made.path))
            fail("cannot make a folder or a pipe");
        made.fate = Fate::Refused;
        return made;
    default: {
        const QString name = (b & 8) ? QStringLiteral("%1.json.part") : QStringLiteral("%1.txt");
        made.path = results.filePath(name.arg(n));
        made.fate = Fate::Ignored;
        break;
    }
    }
    writeFile(made.path, bytes);
    return made;
}

// The folder for this input, made afresh.
QList<Made> makeFolder(const std::uint8_t *data, std::size_t size)
{
    const Folders &at = folders();
    if (!QDir(at.classFolder).removeRecursively() || !QDir().mkpath(at.results))
        fail("cannot make the results folder afresh");

    QList<QByteArray> parts =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size))
            .split(separator);
    if (parts.size() > maxParts)
        parts.resize(maxParts);
    QList<QByteArray> sums;
    for (const QByteArray &part : std::as_const(parts))
        if (!part.isEmpty() && (static_cast<std::uint8_t>(part[0]) & 7) == 2 && sums.size() < 2)
            sums.append(
                QCryptographicHash::hash(part.sliced(1), QCryptographicHash::Sha256).toHex());
    QList<Made> made;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty())
            continue;
        QByteArray bytes = parts[i].sliced(1);
        if (sums.size() > 0)
            bytes.replace(firstBankSum, sums[0]);
        if (sums.size() > 1)
            bytes.replace(secondBankSum, sums[1]);
        made.append(makeFile(static_cast<std::uint8_t>(parts[i][0]), bytes, static_cast<int>(i)));
    }
    return made;
}

// The sources of the attempts that came of the file at `path`.
bool isSourceOf(const QString &source, const QString &path)
{
    return source == path || source.startsWith(path + QStringLiteral(", строка "));
}

void checkSitting(const report::Sitting &sitting, bool counted)
{
    if (sitting.course != 1 && sitting.course != 2)
        fail("an attempt of neither course");
    if (sitting.name.trimmed().isEmpty() || sitting.name.size() > 100)
        fail("an attempt whose name is empty or longer than 100");
    if (sitting.host.size() > 255)
        fail("an attempt whose host is longer than 255");
    if (sitting.points < 0 || sitting.points > scoring::MaxPoints)
        fail("an attempt with points outside 0 to 40");
    if (!sitting.ended.isValid() || now().secsTo(sitting.ended) > 15 * 60)
        fail("an attempt without its time or ended after the report was made");
    if (!counted)
        return;
    if (sitting.grade != scoring::grade(sitting.points))
        fail("a counted attempt whose grade is not its points' grade");
    if (sitting.detailed && sitting.points % scoring::PointsPerAnswer != 0)
        fail("a counted record with odd points");
    // The blocks got wrong are keyed positions in bank order, each with its key; with the
    // right ones they are at most the 20 keyed positions.
    int previous = 0;
    for (const report::WrongAnswer &wrong : sitting.wrong) {
        const std::optional<scoring::Option> key = scoring::correctOption(
            sitting.course == 2 ? scoring::Course::Second : scoring::Course::First, wrong.position);
        if (!sitting.detailed || wrong.position <= previous || !key ||
            wrong.right != scoring::letter(*key) || wrong.chosen == wrong.right)
            fail("a wrong answer that is not one");
        previous = wrong.position;
    }
    if (sitting.points / scoring::PointsPerAnswer + sitting.wrong.size() > scoring::KeyedPositions)
        fail("more right and wrong answers than keyed positions");
}

void checkFiles(const report::Report &report, const QList<Made> &made)
{
    QSet<QString> counted;
    for (const report::Sitting &sitting : report.sittings) {
        checkSitting(sitting, true);
        if (sitting.detailed && !sitting.id.isEmpty()) {
            if (counted.contains(sitting.id))
                fail("one record counted twice");
            counted.insert(sitting.id);
        }
    }
    for (const report::Apart &apart : report.apart) {
        checkSitting(apart.sitting, false);
        if (apart.reason.isEmpty())
            fail("an attempt set apart without a reason");
    }
    for (const report::Skipped &skipped : report.skipped)
        if (skipped.reason.isEmpty())
            fail("a file skipped without a reason");

    for (const Made &file : made) {
        bool source = false;
        for (const report::Sitting &sitting : report.sittings)
            source = source || isSourceOf(sitting.source, file.path);
        for (const report::Apart &apart : report.apart)
            source = source || isSourceOf(apart.sitting.source, file.path);
        const report::Skipped *skipped = nullptr;
        for (const report::Skipped &entry : report.skipped)
            if (entry.file == file.path || entry.file.startsWith(file.path + u','))
                skipped = &entry;
        switch (file.fate) {
        case Fate::Read:
            if (source || skipped || !file.path.endsWith(u"json", Qt::CaseInsensitive))
                break;
            // A record neither counted nor refused is the same attempt as one that is.
            if (const io::Result<results::Record> parsed = results::parseRecord(file.bytes);
                parsed.ok()) {
                bool seen = false;
                for (const report::Sitting &sitting : report.sittings)
                    seen = seen || sitting.id == parsed.value().id;
                for (const report::Apart &apart : report.apart)
                    seen = seen || apart.sitting.id == parsed.value().id;
                if (seen)
                    break;
            }
            fail("a record file neither counted, set apart, refused nor seen before");
        case Fate::Refused:
            if (source)
                fail("a link, folder or pipe was read");
            if (!skipped)
                fail("a link, folder or pipe not named among the skipped");
            if (file.link && !skipped->reason.contains(QStringLiteral("ссылка")))
                fail("a link refused for another reason");
            break;
        case Fate::Ignored:
            if (source || skipped)
                fail("a hidden file, a bank or another kind of file was read as a record");
            break;
        }
    }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool validUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned c = *p++;
        int more = 0;
        unsigned low = 0x80, high = 0xBF;
        if (c < 0x80)
            continue;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        for (int i = 0; i < more; ++i, ++p) {
            if (p == end || *p < (i == 0 ? low : 0x80) || *p > (i == 0 ? high : 0xBF))
                return false;
        }
    }
    return true;
}

// The tags and attributes Html.cpp writes. Anything else in the page came from a file: a
// new tag of the page's own belongs here too.
const QSet<QByteArray> pageTags = {
    "!DOCTYPE", "html",   "head",   "meta",       "title",   "style",  "body",  "h1",    "h2",
    "h3",       "p",      "ul",     "li",         "div",     "table",  "thead", "tbody", "tr",
    "th",       "td",     "figure", "figcaption", "svg",     "line",   "text",  "rect",  "section",
    "span",     "strong", "b",      "bdi",        "details", "summary"};
const QSet<QByteArray> pageAttributes = {
    "lang",        "charset", "name",      "content",          "class", "id", "role",
    "aria-label",  "width",   "height",    "viewBox",          "xmlns", "x1", "x2",
    "y1",          "y2",      "stroke",    "stroke-dasharray", "x",     "y",  "dy",
    "text-anchor", "fill",    "transform", "aria-hidden",      "style"};
const QList<QByteArray> pageEntities = {"&amp;", "&lt;", "&gt;", "&quot;", "&nbsp;"};

bool nameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '!';
}

// "height:37.5%", as a bar of the options' chart is drawn.
bool barStyle(const QByteArray &value)
{
    static const QRegularExpression pattern(QStringLiteral("^height:[0-9]+(\\.[0-9]+)?%$"));
    return pattern.match(QString::fromLatin1(value)).hasMatch();
}

// Reads the tag at html[i] == '<'; false when it is not one of the page's own.
bool pageTag(const QByteArray &html, qsizetype &i)
{
    ++i;
    if (i < html.size() && html[i] == '/')
        ++i;
    const qsizetype start = i;
    while (i < html.size() && nameChar(html[i]))
        ++i;
    const QByteArray tag = html.mid(start, i - start);
    if (!pageTags.contains(tag))
        return false;
    for (;;) {
        while (i < html.size() && (html[i] == ' ' || html[i] == '\n'))
            ++i;
        if (i >= html.size())
            return false;
        if (html[i] == '>')
            return true;
        if (html[i] == '/' && i + 1 < html.size() && html[i + 1] == '>') {
            ++i;
            return true;
        }
        const qsizetype nameStart = i;
        while (i < html.size() && nameChar(html[i]))
            ++i;
        const QByteArray attribute = html.mid(nameStart, i - nameStart);
        if (tag == "!DOCTYPE" && attribute == "html")
            continue;
        if (!pageAttributes.contains(attribute) || i + 1 >= html.size() || html[i] != '=' ||
            html[i + 1] != '"')
            return false;
        i += 2;
        const qsizetype valueStart = i;
        while (i < html.size() && html[i] != '"') {
            if (html[i] == '<' || html[i] == '>')
                return false;
            ++i;
        }
        if (i >= html.size())
            return false;
        // The page styles only the height of its bars inline; nothing from a file may.
        if (attribute == "style" && !barStyle(html.mid(valueStart, i - valueStart)))
            return false;
        ++i;
    }
}

void checkPage(const QByteArray &html, const report::Report &report)
{
    if (!validUtf8(html))
        fail("the page is not valid UTF-8");
    if (!html.startsWith("<!DOCTYPE html>") || !html.endsWith("</html>\n"))
        fail("the page is not whole");
    for (qsizetype i = 0; i < html.size(); ++i) {
        if (html[i] == '<') {
            if (!pageTag(html, i))
                fail("the page has markup it does not write itself");
        } else if (html[i] == '>') {
            fail("the page has a '>' outside a tag");
        } else if (html[i] == '&') {
            bool entity = false;
            for (const QByteArray &name : pageEntities)
                entity = entity || QByteArrayView(html).sliced(i).startsWith(name);
            if (!entity)
                fail("the page has an '&' that starts no entity");
        }
    }
    if (html.toLower().contains("<script"))
        fail("the page has a script");
    // What students wrote is there, as text isolated for direction (its start, when long).
    const auto asText = [](const QString &text) {
        return (QStringLiteral("<bdi>") + text.left(4000).toHtmlEscaped()).toUtf8();
    };
    for (const report::Sitting &sitting : report.sittings)
        if (!html.contains(QByteArray("<td>") + asText(sitting.name)))
            fail("an attempt's name is not shown as text");
    for (const report::Skipped &skipped : report.skipped)
        if (!html.contains(asText(skipped.file)))
            fail("a skipped file is not named as text");
}

quint32 le(const QByteArray &bytes, qsizetype at, int size)
{
    if (at < 0 || at + size > bytes.size())
        fail("the workbook is cut short");
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The parts of a zip, by its central directory, each unpacked.
QList<std::pair<QByteArray, QByteArray>> unzip(const QByteArray &zip)
{
    const qsizetype end = zip.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    if (end < 0)
        fail("the workbook has no end of its central directory");
    const quint32 entries = le(zip, end + 10, 2);
    qsizetype at = le(zip, end + 16, 4);
    QList<std::pair<QByteArray, QByteArray>> parts;
    for (quint32 n = 0; n < entries; ++n) {
        if (le(zip, at, 4) != 0x02014b50)
            fail("the workbook's central directory is broken");
        const quint32 method = le(zip, at + 10, 2);
        const quint32 packed = le(zip, at + 20, 4), unpacked = le(zip, at + 24, 4);
        const quint32 nameLength = le(zip, at + 28, 2);
        const quint32 skip = le(zip, at + 30, 2) + le(zip, at + 32, 2);
        const quint32 crc = le(zip, at + 16, 4);
        const qsizetype local = le(zip, at + 42, 4);
        const QByteArray name = zip.mid(at + 46, nameLength);
        at += 46 + nameLength + skip;
        if (le(zip, local, 4) != 0x04034b50)
            fail("a part of the workbook has no local header");
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        if (data + packed > zip.size() || unpacked > 256 * 1024 * 1024)
            fail("a part of the workbook is out of its bounds");
        QByteArray content(static_cast<qsizetype>(unpacked), Qt::Uninitialized);
        if (method == 0) {
            if (packed != unpacked)
                fail("a stored part of the workbook changed size");
            content = zip.mid(data, packed);
        } else if (method == 8) {
            z_stream stream{};
            if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
                fail("no inflater");
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
            stream.avail_in = packed;
            stream.next_out = reinterpret_cast<Bytef *>(content.data());
            stream.avail_out = unpacked;
            const int status = inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
            if (status != Z_STREAM_END || stream.total_out != unpacked)
                fail("a part of the workbook does not inflate");
        } else {
            fail("a part of the workbook packed in an unknown way");
        }
        if (crc32(0, reinterpret_cast<const Bytef *>(content.constData()),
                  static_cast<uInt>(content.size())) != crc)
            fail("a part of the workbook fails its CRC");
        parts.append({name, content});
    }
    return parts;
}

void checkWorkbook(const QByteArray &xlsx, const QString &error)
{
    if (xlsx.isEmpty()) {
        if (error.isEmpty())
            fail("no workbook and no error");
        return;
    }
    if (!error.isEmpty())
        fail("a workbook and an error both");
    if (!xlsx.startsWith("PK\x03\x04"))
        fail("the workbook is not a zip");
    QSet<QByteArray> names;
    for (const auto &[name, content] : unzip(xlsx)) {
        names.insert(name);
        if (!name.endsWith(".xml") && !name.endsWith(".rels"))
            continue;
        QXmlStreamReader xml(content);
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError()) {
            std::fprintf(stderr, "%s: %s\n", name.constData(),
                         xml.errorString().toUtf8().constData());
            fail("a part of the workbook is not well-formed XML");
        }
    }
    for (const char *part : {"[Content_Types].xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml",
                             "xl/worksheets/sheet2.xml", "xl/worksheets/sheet3.xml"})
        if (!names.contains(part))
            fail("the workbook lacks one of its parts");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<Made> made = makeFolder(data, size);
    const report::Report report = report::readReport({folders().results}, {}, now());
    checkFiles(report, made);

    checkPage(report::htmlReport(report, now()), report);

    QString error;
    const QByteArray xlsx = report::xlsxReport(report, &error);
    checkWorkbook(xlsx, error);
    return 0;
}
