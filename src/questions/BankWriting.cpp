// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BankWriting.h"
#include "Messages.h"
#include "TextSource.h"

#include "bank/QuestionBank.h"
#include "io/Errors.h"
#include "io/TextFile.h"
#include "io/Win1251.h"
#include "scoring/Scoring.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace questions {

namespace {

// A character as a teacher can find it: itself, or its code where it shows nothing.
QString shown(char32_t c)
{
    // Blanks and unprintable characters are given by code in at least four hex digits: a tab
    // becomes U+0009, a no-break space U+00A0.
    if (!QChar::isPrint(c) || QChar::category(c) == QChar::Separator_Space)
        return QStringLiteral("U+%1").arg(QString::number(c, 16).rightJustified(4, u'0').toUpper());
    return QString::fromUcs4(&c, 1);
}

bool roundTrips(const QString &text)
{
    // toWin1251() reports no error for a character it cannot convert, so the only way to tell is
    // to convert back and compare.
    return io::fromWin1251(io::toWin1251(text)) == text;
}

// The first character of `text` that Windows-1251 has no code for, if any.
std::optional<char32_t> missingInWin1251(const QString &text)
{
    // The whole text is tried first, so the slower search runs only when something is missing. It
    // goes by UTF-32 characters, since half of a surrogate pair would be no character to test or
    // to show.
    if (roundTrips(text))
        return std::nullopt;
    for (const char32_t c : text.toUcs4())
        if (!roundTrips(QString::fromUcs4(&c, 1)))
            return c;
    return std::nullopt;
}

std::optional<char32_t> controlCharacter(const QString &text)
{
    // A tab is let through. Line breaks count as control characters and are caught here; whyNot()
    // then words them differently.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control && c != u'\t')
            return c.unicode();
    return std::nullopt;
}

bool looksEmpty(const QString &text)
{
    // An empty string counts as empty too, as all_of() is true when there is nothing to test.
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c == u' ' || c == u'\t' || c == QChar::Nbsp; });
}

std::optional<QString> whyNot(const Question &question, bool first, io::TextEncoding encoding)
{
    // Only the question's own text must show something; options are not tested for being empty.
    if (looksEmpty(question.text))
        return Messages::tr("no question text: the program would show an empty line");
    // Said after "in": "a line break in the question", "… in option 2".
    const auto part = [](int n) {
        //: after "in": "a line break in the question"
        return n < 0 ? Messages::tr("the question") : Messages::tr("option %1").arg(n + 1);
    };
    // Index -1 stands for the question and 0 upwards for its options, so the first problem in
    // reading order is the one reported. part() turns the same index into words, with 0 as "option
    // 1".
    for (int n = -1; n < OptionCount; ++n) {
        const QString &text = n < 0 ? question.text : question.options[static_cast<std::size_t>(n)];
        if (const std::optional<char32_t> c = controlCharacter(text)) {
            if (*c == u'\n' || *c == u'\r')
                return Messages::tr("a line break in %1: a bank line holds no line break")
                    .arg(part(n));
            return Messages::tr("control character %1 in %2").arg(shown(*c), part(n));
        }
        // UTF-8 skips this test, as it has a code for every character.
        if (encoding == io::TextEncoding::Windows1251) {
            if (const std::optional<char32_t> c = missingInWin1251(text))
                return Messages::tr("\"%1\" in %2 has no Windows-1251 code")
                    .arg(shown(*c), part(n));
        }
    }
    // The program drops a UTF-8 byte-order mark at the start of the file.
    if (first && encoding == io::TextEncoding::Utf8 && question.text.startsWith(QChar(0xFEFF)))
        return Messages::tr("the question starts with U+FEFF, which the program takes for a "
                            "byte-order mark");
    return std::nullopt;
}

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// What stands at the name, read as a copy may be made of it: never through a link, which a
// student in a shared class folder could point at the teacher's own files.
std::optional<QByteArray> copyable(const QString &fileName)
{
    // Any refusal becomes an empty result, and the caller decides what that means: writeBank()
    // stops when the bank itself cannot be copied, but carries on when only the older backup
    // cannot.
    io::EntryRead read = readWhole(fileName, false);
    if (read.refusal != io::Refusal::None)
        return std::nullopt;
    return std::move(read.bytes);
}

} // namespace

QList<Unwritable> unwritable(const QList<Question> &questions, io::TextEncoding encoding)
{
    QList<Unwritable> found;
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const int index = static_cast<int>(i);
        // Past the limit the place alone is the reason, and the text is not looked at. With 50
        // questions allowed, index 50, the 51st question, is the first to be reported here.
        if (index >= bank::MaxQuestions) {
            found.append(Unwritable{
                index,
                Messages::tr("past the %1 questions the program reads").arg(bank::MaxQuestions)});
            continue;
        }
        if (const std::optional<QString> why = whyNot(questions[i], i == 0, encoding))
            found.append(Unwritable{index, *why});
    }
    return found;
}

QStringList blockLines(const Question &question)
{
    QStringList lines{question.text};
    for (int n = 0; n < OptionCount; ++n)
        lines.append(QString(scoring::letter(scoring::Options[static_cast<std::size_t>(n)])) +
                     QStringLiteral(") ") + question.options[static_cast<std::size_t>(n)]);
    return lines;
}

io::Result<QByteArray> bankBytes(const QList<Question> &questions, io::TextEncoding encoding)
{
    if (questions.isEmpty())
        return io::Failure{Messages::tr("no questions to write")};
    // One question that cannot be written stops the whole bank before a byte is built. The message
    // names the first such question, its index raised by 1 to count as people do.
    if (const QList<Unwritable> problems = unwritable(questions, encoding); !problems.isEmpty())
        return io::Failure{Messages::tr("question %1: %2")
                               .arg(problems.first().question + 1)
                               .arg(problems.first().reason)};
    QByteArray bytes;
    // The last line gets its CR LF as well, so two questions give eight line ends.
    for (const Question &question : questions)
        for (const QString &line : blockLines(question))
            bytes += io::encodeText(line, encoding) + "\r\n";
    // Measured after encoding, because the limit is in bytes and one character may take several in
    // UTF-8.
    if (bytes.size() > bank::MaxBankBytes)
        return io::Failure{Messages::tr("larger than 16 MB: the program would refuse it")};
    return bytes;
}

QString backupName(const QString &fileName)
{
    return fileName + QStringLiteral(".bak");
}

io::Status writeWhole(const QString &fileName, const QByteArray &bytes)
{
    // Each step may throw, and close() stands inside the try so that a failure on closing is
    // reported as a failed write too. On failure abandon() takes the place of close().
    io::TextFile file;
    try {
        file.assign(fileName);
        file.rewrite();
        file.write(bytes);
        file.close();
    } catch (const io::Exception &failure) {
        file.abandon();
        return io::Failure{
            Messages::tr("cannot write %1: %2").arg(fileNameOf(fileName), failure.message())};
    }
    return {};
}

io::Status writeBank(const QString &fileName, const QByteArray &bytes)
{
    const QFileInfo target(fileName);
    std::optional<QByteArray> old;
    // Must come before exists(), which follows links: a link to a missing file would look like a
    // free name and be written to.
    if (target.isSymLink())
        return io::Failure{Messages::tr("%1 is a link, which is never written through: not "
                                        "replaced")
                               .arg(fileNameOf(fileName))};
    if (target.exists()) {
        if (!target.isFile())
            return io::Failure{
                Messages::tr("%1 is not a regular file: not replaced").arg(fileNameOf(fileName))};
        // The old bank is held in memory before anything is written. If it cannot be read, no
        // backup could be made, so nothing is replaced.
        old = copyable(fileName);
        if (!old)
            return io::Failure{Messages::tr("cannot read %1 to keep a copy of it: not replaced")
                                   .arg(fileNameOf(fileName))};
    }
    // The earlier backup is read now, because the next step overwrites it. The two variables tell
    // three cases apart: no backup, one that was read, and one that exists but could not be read.
    const QString backup = backupName(fileName);
    const bool hadBackup = QFileInfo::exists(backup);
    const std::optional<QByteArray> oldBackup = hadBackup ? copyable(backup) : std::nullopt;
    // With no old bank there is nothing to keep, and an existing backup is left alone. Otherwise
    // the copy must succeed before the bank is touched.
    if (old) {
        const io::Status kept = writeWhole(backup, *old);
        if (!kept.ok())
            return io::Failure{
                Messages::tr("cannot keep the old bank as %1, so %2 was not "
                             "replaced: %3")
                    .arg(fileNameOf(backup), fileNameOf(fileName), kept.failure().words)};
    }
    const io::Status written = writeWhole(fileName, bytes);
    // Undone only if the step above changed the backup. An older one that was read is written
    // back, a newly made one is removed, and one that could not be read is in neither branch, so
    // the copy of the current bank stays in its place.
    if (!written.ok() && old) {
        // The backup held an older bank the teacher may still want: put it back, as far as
        // the disk that just failed lets it.
        if (oldBackup)
            (void)writeWhole(backup, *oldBackup);
        else if (!hadBackup)
            QFile::remove(backup);
    }
    // The status is that of writing the bank; whether the backup could be put back does not change
    // it.
    return written;
}

} // namespace questions
