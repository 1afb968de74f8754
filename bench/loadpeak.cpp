// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Memory of one start on a large bank: loading it, then shuffling, writing the working copy
// and reading every block back, as an attempt does. Prints the peak resident and virtual
// memory of each step and the heap still in use after it, against the same figures before
// the step. Usage: loadpeak one-line|many-lines [bytes]
//
// The bank is written in small pieces, so that making it costs this process no memory that
// would hide the figures of loading it.

#include "bank/QuestionBank.h"
#include "io/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

constexpr int linesInManyLines = 4 * bank::MaxQuestions;

struct Figures
{
    long peakResidentKiB = 0; // VmHWM
    long peakVirtualKiB = 0;  // VmPeak
    long heapKiB = 0;         // malloc's bytes in use, mapped blocks included
};

Figures figures()
{
    Figures f;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        long value = 0;
        if (std::sscanf(line.c_str(), "VmHWM: %ld", &value) == 1)
            f.peakResidentKiB = value;
        else if (std::sscanf(line.c_str(), "VmPeak: %ld", &value) == 1)
            f.peakVirtualKiB = value;
    }
    const struct mallinfo2 heap = mallinfo2();
    f.heapKiB = static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
    return f;
}

// The peak resident memory starts again from what is resident now.
void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void print(const char *step, const Figures &before, const Figures &after)
{
    std::printf("%-34s peak resident %7ld KiB (%+ld), peak virtual %8ld KiB (%+ld), "
                "heap in use after %7ld KiB (%+ld)\n",
                step, after.peakResidentKiB, after.peakResidentKiB - before.peakResidentKiB,
                after.peakVirtualKiB, after.peakVirtualKiB - before.peakVirtualKiB, after.heapKiB,
                after.heapKiB - before.heapKiB);
}

bool writeBank(const QString &name, bool oneLine, qint64 bytes)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray piece(64 * 1024, 'x');
    auto put = [&](qint64 count) {
        for (; count > 0; count -= piece.size())
            if (file.write(piece.constData(), std::min<qint64>(count, piece.size())) < 0)
                return false;
        return true;
    };
    if (oneLine)
        return put(bytes);
    for (int k = 0; k < linesInManyLines; ++k)
        if (!put(bytes / linesInManyLines - 2) || file.write("\r\n", 2) != 2)
            return false;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool oneLine = argc > 1 && std::strcmp(argv[1], "one-line") == 0;
    if (argc < 2 || (!oneLine && std::strcmp(argv[1], "many-lines") != 0)) {
        std::fprintf(stderr, "usage: loadpeak one-line|many-lines [bytes]\n");
        return 2;
    }
    const qint64 bytes = argc > 2 ? std::atoll(argv[2]) : 16 * 1024 * 1024;

    QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path()) ||
        !writeBank(QStringLiteral("Quest.bse"), oneLine, bytes)) {
        std::fprintf(stderr, "cannot write the bank\n");
        return 1;
    }
    std::printf("%s bank of %lld bytes\n", argv[1],
                static_cast<long long>(QFile(QStringLiteral("Quest.bse")).size()));

    bank::QuestionBank bank;
    try {
        resetPeakResident();
        const Figures start = figures();
        bank.openBank(QStringLiteral("Quest.bse"));
        bank.readBank();
        const Figures loaded = figures();
        print("load (open and read)", start, loaded);

        resetPeakResident();
        const Figures beforeCopy = figures();
        bank.shuffle();
        bank.writeWorkingCopy();
        qint64 readBack = 0;
        while (!bank.endOfWorkingCopy())
            bank.readNextBlock([&](const QByteArray &line, bool) { readBack += line.size(); });
        bank.QuestFile.close();
        bank.ResultLine = QByteArray();
        const Figures done = figures();
        print("working copy written and read back", beforeCopy, done);
        std::printf("%-34s heap in use %7ld KiB (%+ld over the start)\n", "after the attempt",
                    done.heapKiB, done.heapKiB - start.heapKiB);
        std::printf("bytes read back: %lld\n", static_cast<long long>(readBack));
    } catch (const io::Exception &error) {
        std::fprintf(stderr, "refused: %s\n", error.what());
        return 1;
    }
    return 0;
}
