// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BankCheck.h"

#include "bank/QuestionBank.h"
#include "io/Errors.h"
#include "io/TextFile.h"
#include "io/Win1251.h"
#include "scoring/Scoring.h"
#include "typeset/QuestionBand.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QStringDecoder>
#include <QTranslator>

#include <algorithm>

static void initMessages()
{
    Q_INIT_RESOURCE(kurstest_check_i18n);
}

namespace check {

namespace {

// Judges a question bank file and gives its verdict as a list of findings tied to line numbers.
// checkBank first loads the file through QuestionBank, the reader the program itself uses, then
// reads the raw bytes again, because stray control bytes and encoding slips have to be found in
// the file itself. The raw lines go through the byte and encoding checks, the loaded blocks
// through the layout checks, and everything lands in one Report sorted by line. formatFinding and
// summary turn that Report into text, and convertToCp1251 needs it to decide whether a
// Windows-1251 copy may be written. This struct only lends its name as the translation context for
// the messages.
struct BankCheck
{
    Q_DECLARE_TR_FUNCTIONS(BankCheck)
};

// Bounds the second, raw read in checkBank as well, so a file that grows after its size was tested
// still cannot fill the memory.
constexpr qint64 sizeLimit = bank::MaxBankBytes;
// Ctrl+Z, the end-of-file mark of DOS text files.
constexpr char ctrlZ = 26;

// This and warning() fill Finding by position, so they depend on its members staying in the order
// line, error, message.
Finding error(int line, const QString &message)
{
    return {line, true, message};
}

Finding warning(int line, const QString &message)
{
    return {line, false, message};
}

// The file's lines as the reader counts them: each ends at LF, with the CR before it.
QList<QByteArrayView> physicalLines(const QByteArray &bytes)
{
    // The views point into `bytes` and copy nothing, so `bytes` must outlive the list and stay
    // unchanged.
    QList<QByteArrayView> lines;
    qsizetype begin = 0;
    // An LF at the very end starts no further line: "a\nb\n" gives two lines, and an empty file
    // gives none.
    while (begin < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', begin);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        QByteArrayView line(bytes.constData() + begin, end - begin);
        // Only one CR goes. In "a\r\r\n" the first CR stays in the line, where checkBytes finds
        // and reports it.
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        begin = next;
    }
    return lines;
}

// True for an empty rest too. checkBank's byte check uses it to tell a plain end mark, perhaps
// repeated or followed by line ends, from text that would be lost behind it.
bool onlyEndMarks(QByteArrayView rest)
{
    return std::all_of(rest.begin(), rest.end(),
                       [](char c) { return c == ctrlZ || c == '\r' || c == '\n'; });
}

bool isUtf16(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    // Without a byte-order mark, NULs give UTF-16 away: Latin letters, digits, spaces and line
    // ends each have one zero byte there, while Cyrillic letters have 0x04 instead. Hence a
    // quarter of the bytes is enough: 2 NULs in 8 bytes pass, 2 in 9 do not. Files under 8 bytes
    // are too short to judge.
    const qsizetype nuls = bytes.count('\0');
    return bytes.size() >= 8 && nuls * 4 >= bytes.size();
}

// Runs of two or more Cyrillic letters in UTF-8: a word saved as UTF-8.
bool hasUtf8Words(QByteArrayView line)
{
    int run = 0;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const auto lead = static_cast<unsigned char>(line[i]);
        const auto trail = static_cast<unsigned char>(line[i + 1]);
        // 0xD0 and 0xD1 lead the two-byte forms of the Russian letters. In Windows-1251 the same
        // bytes are the letters Р and С, which may stand before a symbol by chance, so one pair
        // proves nothing. "да" is D0 B4 D0 B0: two pairs in a row, and the line is taken for
        // UTF-8.
        if ((lead == 0xD0 || lead == 0xD1) && trail >= 0x80 && trail <= 0xBF) {
            if (++run >= 2)
                return true;
            // Steps over the trail byte, so that the next turn starts at the next pair and the run
            // is not broken by looking at this pair's second half.
            ++i;
        } else {
            run = 0;
        }
    }
    return false;
}

// Russian text read with the wrong one of the two 8-bit Cyrillic code pages swaps upper and
// lower case: words turn out as "вОПРОС". Counts case changes inside words both ways.
bool looksLikeKoi8r(const QString &asCp1251)
{
    // KOI8-R keeps its small letters where Windows-1251 has capitals, and the other way round.
    // "Вопрос" saved as KOI8-R arrives here as "чПРТПУ": one change from lower to upper, none
    // back, five capitals against one small letter, so the answer is yes.
    int lowerToUpper = 0;
    int upperToLower = 0;
    for (qsizetype i = 1; i < asCp1251.size(); ++i) {
        const QChar a = asCp1251.at(i - 1);
        const QChar b = asCp1251.at(i);
        // A space or a digit between two letters breaks the pair, so the capital that starts a new
        // word is not counted as a change of case.
        if (!a.isLetter() || !b.isLetter() || a.script() != QChar::Script_Cyrillic)
            continue;
        if (a.isLower() && b.isUpper())
            ++lowerToUpper;
        else if (a.isUpper() && b.isLower())
            ++upperToLower;
    }
    // The second condition. A term such as "рН" also goes from lower to upper, but in ordinary
    // text the small letters still outnumber the capitals, and the bank is let through.
    int lower = 0;
    int upper = 0;
    for (const QChar c : asCp1251) {
        if (c.script() != QChar::Script_Cyrillic || !c.isLetter())
            continue;
        ++(c.isLower() ? lower : upper);
    }
    // Text in capitals alone changes case nowhere inside a word, and is not taken for it.
    return lowerToUpper > upperToLower && upper > lower;
}

// DOS text puts most of its letters where Windows-1251 has punctuation and symbols.
bool looksLikeCp866(const QByteArray &bytes)
{
    int high = 0;
    int symbols = 0;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            continue;
        ++high;
        // 0xA8 and 0xB8 are Ё and ё, the two Russian letters that Windows-1251 keeps below 0xC0,
        // so they do not count as symbols.
        if (b < 0xC0 && b != 0xA8 && b != 0xB8)
            ++symbols;
    }
    // At least ten bytes above ASCII are needed before the share means anything, and six in ten of
    // them must be symbols: of 10 such bytes, 6 are enough and 5 are not. A few quotation marks or
    // dashes in Windows-1251 text stay well below that. Under the 16 MB limit the products fit in
    // an int.
    return high >= 10 && symbols * 10 >= high * 6;
}

// Gives a finding about the whole text a line to point at: the first one holding anything beyond
// ASCII, where the garbling can be seen.
int firstLineWithHighBytes(const QList<QByteArrayView> &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (std::any_of(lines[i].begin(), lines[i].end(), [](char c) { return c & 0x80; }))
            return static_cast<int>(i) + 1;
    // Keeps the result a valid 1-based line number even when no line has such a byte.
    return 1;
}

// Returns false when the text cannot be judged further: it is not in the encoding read.
bool checkEncoding(const QByteArray &bytes, const QList<QByteArrayView> &lines,
                   io::TextEncoding encoding, QList<Finding> &findings)
{
    if (encoding == io::TextEncoding::Utf8) {
        // Marked as UTF-8, yet some line is not.
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (!lines[i].isValidUtf8()) {
                findings.append(error(static_cast<int>(i) + 1,
                                      BankCheck::tr("not valid UTF-8, though the file starts "
                                                    "with the UTF-8 byte-order mark")));
                return false;
            }
        return true;
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (hasUtf8Words(lines[i])) {
            findings.append(error(static_cast<int>(i) + 1,
                                  BankCheck::tr("UTF-8 mixed with another encoding: the "
                                                "program reads it all as Windows-1251; save "
                                                "the whole file in one encoding")));
            return false;
        }
    if (looksLikeKoi8r(io::fromWin1251(bytes))) {
        findings.append(error(firstLineWithHighBytes(lines),
                              BankCheck::tr("looks like KOI8-R, not Windows-1251 or UTF-8: "
                                            "save it again as UTF-8")));
        return false;
    }
    if (looksLikeCp866(bytes)) {
        findings.append(error(firstLineWithHighBytes(lines),
                              BankCheck::tr("looks like CP866 (DOS), not Windows-1251 or "
                                            "UTF-8: save it again as UTF-8")));
        return false;
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains('\x98')) {
            findings.append(error(static_cast<int>(i) + 1,
                                  BankCheck::tr("byte 0x98 is no Windows-1251 character, and "
                                                "the file is not UTF-8 either")));
            return false;
        }
    return true;
}

Finding bankEndsAt(int number)
{
    return error(number,
                 BankCheck::tr("byte 26 ends the bank here: the program reads nothing after it"));
}

// Byte 26, lone CRs and NUL in one line, where the reader cuts it, the text runs together
// or the band drops it.
void checkLineBytes(QByteArrayView line, int number, QList<Finding> &findings)
{
    const qsizetype z = line.indexOf(ctrlZ);
    const QByteArrayView text = z < 0 ? line : line.first(z);
    if (z >= 0)
        findings.append(error(number, BankCheck::tr("byte 26 cuts this line: the program "
                                                    "shows nothing after it")));
    if (text.contains('\r'))
        findings.append(error(number, BankCheck::tr("carriage return without a line feed: "
                                                    "the program does not end the line "
                                                    "there, and the text runs together")));
    if (text.contains('\0'))
        findings.append(error(number, BankCheck::tr("NUL byte: the question band drops the "
                                                    "rest of this line and its line break")));
}

// Line by line. Returns how many lines the reader gets to.
qsizetype checkBytes(const QList<QByteArrayView> &lines, const QByteArray &bytes,
                     QList<Finding> &findings)
{
    qsizetype offset = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const int number = static_cast<int>(i) + 1;
        if (line.startsWith(ctrlZ) && i % 4 == 0) {
            // Where a block would start, byte 26 is the end of the bank.
            if (!onlyEndMarks(QByteArrayView(bytes).sliced(offset)))
                findings.append(bankEndsAt(number));
            return i;
        }
        checkLineBytes(line, number, findings);
        offset = bytes.indexOf('\n', offset);
        offset = offset < 0 ? bytes.size() : offset + 1;
    }
    return lines.size();
}

// Exact, unlike looksEmpty: a line holding a single space is not empty here, so its block is not
// blank.
bool isBlank(const bank::TQuestion &q)
{
    return q.Line1.isEmpty() && q.Line2.isEmpty() && q.Line3.isEmpty() && q.Line4.isEmpty();
}

// Spaces, tabs and no-break spaces alone show as an empty line in the question band, and in
// a teacher's editor too.
bool looksEmpty(const QString &line)
{
    return std::all_of(line.cbegin(), line.cend(),
                       [](QChar c) { return c == u' ' || c == u'\t' || c == QChar::Nbsp; });
}

Finding emptyLineInside(int number)
{
    return error(number, BankCheck::tr("empty line inside the bank: every later block is "
                                       "shifted by one line"));
}

Finding emptyBlock(int number)
{
    return error(number, BankCheck::tr("empty block: the program asks it as a blank question"));
}

// Empty lines with text somewhere after them: each moves every line after it one place
// down, out of its place in its block. Those after the last text are the last block's
// business, and four empty lines the reader takes as one block are named as an empty block.
QList<int> emptyLinesInside(const bank::QuestionBank &bank)
{
    QList<int> inside;
    QList<int> pending;
    for (int k = 1; k <= bank.QuestionCount; ++k) {
        const bank::TQuestion &q = bank.Questions[k];
        if (isBlank(q))
            continue;
        int number = 4 * (k - 1);
        for (const QByteArray *line : {&q.Line1, &q.Line2, &q.Line3, &q.Line4}) {
            ++number;
            if (looksEmpty(io::decodeText(*line, bank.Encoding))) {
                pending.append(number);
            } else {
                inside.append(pending);
                pending.clear();
            }
        }
    }
    return inside;
}

void checkBlockEnds(const bank::QuestionBank &bank, qsizetype linesRead, bool shifted,
                    QList<Finding> &findings)
{
    const int blocks = bank.QuestionCount;
    for (int k = 1; k <= blocks; ++k) {
        const int first = 4 * (k - 1) + 1;
        if (!isBlank(bank.Questions[k]))
            continue;
        findings.append(k == blocks && k > 1
                            ? error(first, BankCheck::tr("empty line after the last block: the "
                                                         "program asks it as a blank question"))
                            : emptyBlock(first));
    }
    // A shifted bank's last block is short because of the shift, not of a missing line.
    if (blocks == 0 || shifted)
        return;
    const qsizetype inLast = linesRead - 4 * (blocks - 1);
    if (inLast < 4 && !isBlank(bank.Questions[blocks]))
        findings.append(
            error(4 * (blocks - 1) + 1,
                  BankCheck::tr("the last block has only %1 of its 4 lines").arg(inLast)));
}

// The Latin letter a teacher may type for a Cyrillic one by mistake.
QChar latinLookAlike(QChar cyrillic)
{
    switch (cyrillic.unicode()) {
    case u'А':
        return u'A';
    case u'В':
        return u'B';
    // Б has no Latin twin, so a null QChar comes back and the caller falls back on its general
    // message.
    default:
        return {};
    }
}

// The rules on a block's four lines as the program reads them, from line `first` on.
// `emptyLines` are those named inside the bank. From the first of them on, lines are not in
// the blocks the teacher meant, so what depends on their place waits until they are gone.
void checkBlockText(const QStringList &lines, int first, const QList<int> &emptyLines,
                    QList<Finding> &findings)
{
    const int shiftedFrom = emptyLines.isEmpty() ? 0 : emptyLines.first();
    const auto shifted = [&](int number) { return shiftedFrom > 0 && number >= shiftedFrom; };
    const QFontMetricsF metrics(typeset::QuestionBand::font());
    const qreal width = typeset::QuestionBand::Geometry.width();
    for (int n = 0; n < 4; ++n) {
        const QString &line = lines[n];
        const int number = first + n;
        // Already named as empty: its spaces are no finding of their own.
        if (emptyLines.contains(number))
            continue;
        if (n > 0 && !shifted(number)) {
            const QChar letter = scoring::letter(scoring::Options[static_cast<std::size_t>(n - 1)]);
            const QString wanted = QString(letter) + u')';
            if (!line.startsWith(wanted)) {
                const QChar latin = latinLookAlike(letter);
                findings.append(warning(
                    number, !latin.isNull() && line.startsWith(QString(latin) + u')')
                                ? BankCheck::tr("option starts with a Latin \"%1)\", not the "
                                                "Cyrillic \"%2\"")
                                      .arg(latin)
                                      .arg(wanted)
                                : BankCheck::tr("option does not start with \"%1\"").arg(wanted)));
            }
        }
        if (line.startsWith(u' ') || line.startsWith(u'\t'))
            findings.append(warning(number, BankCheck::tr("leading spaces")));
        if (line.endsWith(u' ') || line.endsWith(u'\t'))
            findings.append(warning(number, BankCheck::tr("trailing spaces")));
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (std::any_of(words.cbegin(), words.cend(), [&](const QString &word) {
                return metrics.horizontalAdvance(word) > width;
            }))
            findings.append(warning(number, BankCheck::tr("a word wider than the question "
                                                          "band: it is cut off at the right "
                                                          "edge")));
    }

    // Laid out as the window writes the block into the band.
    const typeset::LabelLayout layout = typeset::QuestionBand::layout(lines);
    const int visible = typeset::QuestionBand::visibleRows();
    if (layout.lineCount > visible && !shifted(first + 3))
        findings.append(warning(first, BankCheck::tr("the block takes %1 rows in the question "
                                                     "band, which shows %2: the last rows are "
                                                     "hidden")
                                           .arg(layout.lineCount)
                                           .arg(visible)));
}

// The character at `at`, as a teacher can find it: itself, whole where it takes two UTF-16
// units, or its code where it shows nothing (a zero-width space, a U+FEFF).
QString characterAt(const QString &text, qsizetype at)
{
    char32_t c = text.at(at).unicode();
    // `at` must lie inside the text and should be a character's first unit. An emoji takes two
    // units and is joined here, so the message shows it whole and not as half a pair.
    if (QChar::isHighSurrogate(c) && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        c = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
    // Spaces of every width are given by code as well, since between quotation marks they could
    // not be told apart: a no-break space becomes U+00A0. Codes are padded to four digits.
    if (!QChar::isPrint(c) || QChar::category(c) == QChar::Separator_Space)
        return QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar(u'0')).toUpper();
    return QString::fromUcs4(&c, 1);
}

// A line whose Windows-1251 bytes lose a character: the first one lost, by its place.
void checkWin1251(const QString &text, const QByteArray &bytes, int number,
                  QList<Finding> &findings)
{
    const QString back = io::fromWin1251(bytes);
    if (back == text)
        return;
    qsizetype at = 0;
    while (at < text.size() && at < back.size() && text[at] == back[at])
        ++at;
    findings.append(
        error(number, BankCheck::tr("\"%1\" has no Windows-1251 code").arg(characterAt(text, at))));
}

void sortByLine(QList<Finding> &findings)
{
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding &a, const Finding &b) { return a.line < b.line; });
}

} // namespace

// Errors alone keep convertToCp1251 from writing a copy; a bank with nothing but warnings is still
// converted. No findings at all gives false here and in hasWarnings.
bool Report::hasErrors() const
{
    return std::any_of(findings.cbegin(), findings.cend(),
                       [](const Finding &f) { return f.error; });
}

bool Report::hasWarnings() const
{
    return std::any_of(findings.cbegin(), findings.cend(),
                       [](const Finding &f) { return !f.error; });
}

Report checkBank(const QString &fileName)
{
    Report report;
    const QFileInfo info(fileName);
    if (!info.exists()) {
        report.findings.append(error(0, BankCheck::tr("no such file")));
        return report;
    }
    if (!info.isFile()) {
        report.findings.append(error(0, BankCheck::tr("not a regular file: the program "
                                                      "refuses it")));
        return report;
    }
    if (info.size() > sizeLimit) {
        report.findings.append(error(0, BankCheck::tr("larger than 16 MB: the program refuses "
                                                      "it")));
        return report;
    }

    bank::QuestionBank bank;
    if (const auto failure = bank.load(fileName)) {
        if (failure->tooManyBlocks)
            report.findings.append(checkBlockCount(bank::MaxQuestions + 1));
        else
            report.findings.append(
                error(0, BankCheck::tr("the program cannot read it: %1").arg(failure->message)));
        return report;
    }
    report.read = true;
    report.encoding = bank.Encoding;
    report.blocks = bank.QuestionCount;

    QFile file(fileName);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.read(sizeLimit) : QByteArray();
    if (isUtf16(bytes)) {
        report.wrongEncoding = error(0, BankCheck::tr("looks like UTF-16: save it again as "
                                                      "UTF-8 or Windows-1251"));
        report.findings.append(*report.wrongEncoding);
        return report;
    }
    const QList<QByteArrayView> lines = physicalLines(bytes);
    const qsizetype linesRead = checkBytes(lines, bytes, report.findings);
    const bool readable =
        checkEncoding(bytes, lines.first(linesRead), report.encoding, report.findings);
    if (!readable)
        report.wrongEncoding = report.findings.last();
    const QList<int> emptyLines = emptyLinesInside(bank);
    for (int line : emptyLines)
        report.findings.append(emptyLineInside(line));
    checkBlockEnds(bank, linesRead, !emptyLines.isEmpty(), report.findings);
    report.findings.append(checkBlockCount(report.blocks));
    for (int k = 1; readable && k <= report.blocks; ++k) {
        const bank::TQuestion &q = bank.Questions[k];
        if (isBlank(q))
            continue;
        QStringList text;
        for (const QByteArray *line : {&q.Line1, &q.Line2, &q.Line3, &q.Line4})
            text.append(io::decodeText(*line, report.encoding));
        checkBlockText(text, 4 * (k - 1) + 1, emptyLines, report.findings);
    }
    sortByLine(report.findings);
    return report;
}

QList<Finding> checkBlock(const QStringList &lines, int firstLine, io::TextEncoding encoding)
{
    Q_ASSERT(lines.size() == 4);
    if (lines.value(0).startsWith(QLatin1Char(ctrlZ)))
        return {bankEndsAt(firstLine)};
    QList<Finding> findings;
    QList<Finding> lost;
    QList<QByteArray> saved;
    QStringList read;
    for (int n = 0; n < 4; ++n) {
        const QString &line = lines.value(n);
        const int number = firstLine + n;
        if (line.contains(u'\n'))
            findings.append(error(number, BankCheck::tr("line feed inside the line: the saved "
                                                        "bank would end the line there, and "
                                                        "every later line would move down by "
                                                        "one")));
        // Byte 26, CR and NUL are the same byte in either encoding.
        checkLineBytes(line.toUtf8(), number, findings);
        // What the reader keeps of the line: nothing from byte 26 on, and no lone CR.
        QString kept = line.left(line.indexOf(QLatin1Char(ctrlZ)));
        kept.remove(u'\r');
        // Judged as the program decodes it: UTF-8 drops a U+FEFF that starts a line. A line
        // that Windows-1251 cannot hold is judged as kurstest-check judges the UTF-8 bank
        // that --to-cp1251 then refuses, for the loss it names.
        QByteArray bytes = io::encodeText(kept, encoding);
        QString back = io::decodeText(bytes, encoding);
        if (encoding == io::TextEncoding::Windows1251 && back != kept) {
            checkWin1251(kept, bytes, number, lost);
            bytes = kept.toUtf8();
            back = QString::fromUtf8(bytes);
        }
        saved.append(bytes);
        read.append(back);
    }
    // Blank by its bytes, as in a file: a line of a U+FEFF alone is empty text, not a blank.
    if (std::all_of(saved.cbegin(), saved.cend(),
                    [](const QByteArray &line) { return line.isEmpty(); })) {
        findings.append(emptyBlock(firstLine));
    } else {
        QList<int> emptyLines;
        for (int n = 0; n < 4; ++n)
            if (looksEmpty(read[n])) {
                emptyLines.append(firstLine + n);
                findings.append(emptyLineInside(firstLine + n));
            }
        checkBlockText(read, firstLine, emptyLines, findings);
    }
    findings.append(lost);
    sortByLine(findings);
    return findings;
}

QList<Finding> checkBlockCount(int blocks)
{
    if (blocks > bank::MaxQuestions)
        return {error(4 * bank::MaxQuestions + 1,
                      BankCheck::tr("more than %1 blocks: the program refuses this bank")
                          .arg(bank::MaxQuestions))};
    if (blocks == 0)
        return {error(0, BankCheck::tr("no question blocks"))};
    if (blocks < scoring::KeyedPositions) {
        const int best = scoring::points(static_cast<quint16>(blocks));
        return {warning(0, BankCheck::tr("too few blocks (%1): the key's positions %2 to %3 are "
                                         "never asked, so the best result is %4 points (grade %5)")
                               .arg(blocks)
                               .arg(blocks + 1)
                               .arg(scoring::KeyedPositions)
                               .arg(best)
                               .arg(scoring::grade(best)))};
    }
    return {};
}

bool loadMessages(QTranslator &translator, const QLocale &locale)
{
    static const bool registered = [] {
        initMessages();
        return true;
    }();
    (void)registered;
    return translator.load(locale, QStringLiteral("kurstest-check"), QStringLiteral("_"),
                           QStringLiteral(":/i18n"));
}

QString formatFinding(const QString &fileName, const Finding &finding)
{
    const QString kind = finding.error ? BankCheck::tr("error") : BankCheck::tr("warning");
    if (finding.line == 0)
        return QStringLiteral("%1: %2: %3").arg(fileName, kind, finding.message);
    return QStringLiteral("%1:%2: %3: %4")
        .arg(fileName)
        .arg(finding.line)
        .arg(kind, finding.message);
}

QString summary(const QString &fileName, const Report &report)
{
    if (!report.read)
        return BankCheck::tr("%1: not read").arg(fileName);
    const int best =
        scoring::points(static_cast<quint16>(std::min(report.blocks, scoring::KeyedPositions)));
    const QString encoding = report.encoding == io::TextEncoding::Utf8
                                 ? QStringLiteral("UTF-8")
                                 : QStringLiteral("Windows-1251");
    if (report.blocks == 1)
        return BankCheck::tr("%1: %2, 1 block, at most %3 points (grade %4)")
            .arg(fileName, encoding)
            .arg(best)
            .arg(scoring::grade(best));
    return BankCheck::tr("%1: %2, %3 blocks, at most %4 points (grade %5)")
        .arg(fileName, encoding)
        .arg(report.blocks)
        .arg(best)
        .arg(scoring::grade(best));
}

QList<Finding> convertToCp1251(const QString &fileName, const Report &report, const QString &target)
{
    if (report.hasErrors())
        return {error(0, BankCheck::tr("not converted: correct the errors first"))};
    if (report.encoding != io::TextEncoding::Utf8)
        return {error(0, BankCheck::tr("not converted: the bank is not UTF-8"))};
    const QFileInfo source(fileName);
    const QFileInfo out(target);
    if (out.exists() && out.canonicalFilePath() == source.canonicalFilePath())
        return {error(0, BankCheck::tr("not converted: the copy would replace the bank itself"))};

    bank::QuestionBank bank;
    QList<QByteArray> encoded;
    QList<Finding> findings;
    try {
        bank.openBank(fileName);
        bank.readBank();
    } catch (const io::Exception &failure) {
        return {error(0, io::errorBoxText(failure.message()))};
    }
    // Each line whole: a U+FEFF starting a line is a character of it, which
    // QString::fromUtf8 would take for a byte-order mark and drop without a word.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                    QStringConverter::Flag::Stateless);
    for (int k = 1; k <= bank.QuestionCount; ++k) {
        const bank::TQuestion &q = bank.Questions[k];
        int number = 4 * (k - 1);
        for (const QByteArray *line : {&q.Line1, &q.Line2, &q.Line3, &q.Line4}) {
            ++number;
            const QString text = utf8.decode(*line);
            const QByteArray bytes = io::toWin1251(text);
            checkWin1251(text, bytes, number, findings);
            encoded.append(bytes);
        }
    }
    if (!findings.isEmpty())
        return findings;
    try {
        io::TextFile copy;
        copy.assign(target);
        copy.rewrite();
        for (const QByteArray &line : encoded) {
            copy.write(line);
            copy.writeln();
        }
        copy.close();
    } catch (const io::Exception &failure) {
        return {error(
            0,
            BankCheck::tr("cannot write %1: %2").arg(target, io::errorBoxText(failure.message())))};
    }
    return {};
}

} // namespace check
