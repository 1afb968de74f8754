// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Import.h"
#include "Messages.h"

#include "Aiken.h"
#include "BankReading.h"
#include "Gift.h"
#include "MarkedText.h"
#include "TextSource.h"

#include <algorithm>

namespace questions {

namespace {

bool startsLikeBank(const QStringList &lines)
{
    if (lines.size() < 4)
        return false;
    for (int n = 0; n < OptionCount; ++n) {
        const QChar letter = scoring::letter(scoring::Options[static_cast<std::size_t>(n)]);
        if (!lines[n + 1].startsWith(QString(letter) + u')'))
            return false;
    }
    return true;
}

// The empty list needs its own check, since 0 % 4 is 0 and none_of holds for no lines at all.
bool inWholeBlocks(const QStringList &lines)
{
    return !lines.isEmpty() && lines.size() % 4 == 0 &&
           std::none_of(lines.cbegin(), lines.cend(),
                        [](const QString &line) { return line.trimmed().isEmpty(); });
}

} // namespace

QString formatName(Format format)
{
    switch (format) {
    case Format::Bank:
        return Messages::tr("a kurstest bank");
    case Format::Aiken:
        return QStringLiteral("Aiken");
    case Format::Gift:
        return QStringLiteral("GIFT");
    case Format::MarkedText:
        return Messages::tr("marked text");
    }
    return {};
}

// The first test that matches decides, so the order matters. The count of lines comes last because
// it is the loosest: a single marked question with its three options is also four lines without a
// blank, and would be taken for a bank if that test ran earlier.
std::optional<Format> recognise(const QStringList &lines)
{
    if (looksLikeAiken(lines))
        return Format::Aiken;
    if (startsLikeBank(lines))
        return Format::Bank;
    if (looksLikeGift(lines))
        return Format::Gift;
    if (looksLikeMarkedText(lines))
        return Format::MarkedText;
    if (inWholeBlocks(lines))
        return Format::Bank;
    return std::nullopt;
}

io::Result<QuestionFile> readQuestionFile(const QString &fileName, scoring::Course course)
{
    io::Result<TextSource> source = readTextSource(fileName);
    if (!source.ok())
        return source.failure();
    // A reference into source, which has to stay alive until the reader has run.
    const QStringList &lines = source.value().lines;
    const std::optional<Format> format = recognise(lines);
    if (!format)
        return io::Failure{Messages::tr("not a kind of question file kurstest-editor knows: "
                                        "neither a kurstest bank, nor Aiken, GIFT or marked "
                                        "text")};
    QuestionFile file;
    switch (*format) {
    case Format::Bank:
        // A bank returns from here, so the encoding and the sorting below apply to the other three
        // formats only.
        return openBank(fileName, course);
    case Format::Aiken:
        file = readAiken(lines);
        break;
    case Format::Gift:
        file = readGift(lines);
        break;
    case Format::MarkedText:
        file = readMarkedText(lines);
        break;
    }
    // The readers are given the lines alone, so the encoding is carried over from the source here.
    file.encoding = source.value().encoding;
    // A question is judged when its end is read, after what it holds: in the file's order.
    std::stable_sort(file.findings.begin(), file.findings.end(),
                     [](const Finding &a, const Finding &b) { return a.line < b.line; });
    return file;
}

} // namespace questions
