// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TextSource.h"
#include "Messages.h"

#include "bank/QuestionBank.h"

#include <QFile>
#include <QFileInfo>

namespace questions {

namespace {

constexpr char ctrlZ = 26;

// Lines end at LF, CR LF or a lone CR: files from any system's editor, and Aiken as
// Moodle reads it, where a CR alone ends a line too.
QList<QByteArray> splitLines(QByteArray bytes)
{
    // An end mark of DOS times closes the file; elsewhere it is a control character.
    while (bytes.endsWith(ctrlZ))
        bytes.chop(1);
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line, not a line of its own
    return lines;
}

} // namespace

QList<Paragraph> paragraphs(const QStringList &lines, bool (*skip)(const QString &))
{
    QList<Paragraph> found;
    bool open = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (skip && skip(line))
            continue;
        if (line.trimmed().isEmpty()) {
            open = false;
            continue;
        }
        if (!open)
            found.append(Paragraph{static_cast<int>(i) + 1, {}});
        found.last().lines.append(line);
        open = true;
    }
    return found;
}

std::optional<QString> unreadable(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return Messages::tr("no such file");
    if (!info.isFile())
        return Messages::tr("not a regular file");
    if (info.size() > bank::MaxBankBytes)
        return Messages::tr("larger than 16 MB: the program refuses it");
    return std::nullopt;
}

std::optional<QString> notText(QByteArrayView line, int number)
{
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            return Messages::tr("not a text file: a NUL byte on line %1").arg(number);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            return Messages::tr("not a text file: control character U+%1 on line %2")
                .arg(QString::number(byte, 16).rightJustified(4, u'0').toUpper())
                .arg(number);
    }
    return std::nullopt;
}

io::EntryRead readWhole(const QString &fileName, bool followLinks)
{
    const QFileInfo named(fileName);
    const QFileInfo info(followLinks && named.isSymLink() ? named.canonicalFilePath() : fileName);
    if (info.filePath().isEmpty())
        return {{}, io::Refusal::Missing, 0};
    io::OpenFolder folder;
    if (const long long error = folder.open(info.absolutePath()); error != 0)
        return {{}, io::Refusal::System, error};
    // A file that grows while it is read is refused as a larger one is.
    return folder.read(info.fileName(), bank::MaxBankBytes);
}

io::Result<TextSource> readTextSource(const QString &fileName)
{
    const io::EntryRead read = readWhole(fileName, true);
    switch (read.refusal) {
    case io::Refusal::None:
        break;
    case io::Refusal::Missing:
        return io::Failure{Messages::tr("no such file")};
    case io::Refusal::TooLarge:
        return io::Failure{Messages::tr("larger than 16 MB: the program refuses it")};
    case io::Refusal::System:
        return io::Failure{
            Messages::tr("cannot read it: %1").arg(io::systemErrorWords(read.systemError))};
    default:
        return io::Failure{Messages::tr("not a regular file")};
    }
    const QByteArray &bytes = read.bytes;

    QList<QByteArray> lines = splitLines(bytes);
    io::EncodingSniffer sniffer;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        sniffer.feed(lines[i]);
        if (const std::optional<QString> why = notText(lines[i], static_cast<int>(i) + 1))
            return io::Failure{*why};
    }
    TextSource source;
    source.encoding = sniffer.encoding();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The one byte that is no Windows-1251 character: not UTF-8, not Windows-1251.
        if (source.encoding == io::TextEncoding::Windows1251 && lines[i].contains('\x98'))
            return io::Failure{Messages::tr("not a text file: byte 0x98 on line %1 is no "
                                            "Windows-1251 character, and the file is not "
                                            "UTF-8 either")
                                   .arg(i + 1)};
        source.lines.append(io::decodeText(lines[i], source.encoding));
    }
    return source;
}

} // namespace questions
