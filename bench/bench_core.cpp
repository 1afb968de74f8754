// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's own work, each piece on its own: picture decoding (libjpeg against QImage),
// bank loading and its growth with the bytes, the shuffle, the working copy, an answer
// press (with and without the attempt's state kept), the result text and one countdown step.

#include "TForm1Probe.h"
#include "Unit1/Unit1.h"
#include "bank/QuestionBank.h"
#include "scoring/Scoring.h"
#include "system/Clock.h"
#include "widgets/Jpeg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

// Both decode benchmarks take their input from here, so they are compared on the same bytes. If
// the resource does not open, the result is an empty array.
QByteArray picture()
{
    QFile file(QStringLiteral(":/assets/background.jpg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A bank of `blocks` blocks of question-sized lines.
QByteArray bankOf(int blocks)
{
    QByteArray bytes;
    for (int k = 1; k <= blocks; ++k) {
        bytes += "Question " + QByteArray::number(k) + " about a subject worth asking?\r\n";
        // A hex escape takes in each hex digit that follows it; the parenthesis is not one, so it
        // ends the escape after two digits.
        bytes += "\xC0) the first option of the three\r\n\xC1) the second option\r\n";
        bytes += "\xC2) the third option, the longest of them all\r\n";
    }
    return bytes;
}

// An open failure or a short write stops the whole program, so no benchmark runs on a partial
// bank. Truncating replaces the Quest.bse left by the benchmark before, and the file is closed on
// return, before a reader opens it.
void write(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

void BM_DecodeLibjpeg(benchmark::State &state)
{
    const QByteArray bytes = picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(widgets::decodeJpeg(bytes));
}
BENCHMARK(BM_DecodeLibjpeg)->Unit(benchmark::kMicrosecond);

void BM_DecodeQImage(benchmark::State &state)
{
    const QByteArray bytes = picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(QImage::fromData(bytes, "JPEG"));
}
BENCHMARK(BM_DecodeQImage)->Unit(benchmark::kMicrosecond);

void loadBank(benchmark::State &state, const QByteArray &bytes)
{
    write(QStringLiteral("Quest.bse"), bytes);
    bank::QuestionBank bank;
    // The reader's cost per byte, past the size a bank may have.
    bank.BankSizeLimit = std::max<qint64>(bytes.size(), bank::MaxBankBytes);
    // One bank object is reused, and each pass times opening as well as reading.
    for (auto _ : state) {
        bank.openBank(QStringLiteral("Quest.bse"));
        bank.readBank();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    // The fit is made against bytes, not blocks, so the reported coefficient is a time per byte.
    state.SetComplexityN(bytes.size());
}

void BM_LoadBankBlocks(benchmark::State &state)
{
    loadBank(state, bankOf(static_cast<int>(state.range(0))));
}
// The range gives 5, 20, 35 and 50 blocks; the single block is added to show the fixed cost of a
// load.
BENCHMARK(BM_LoadBankBlocks)->DenseRange(5, 50, 15)->Arg(1)->Complexity(benchmark::oN);

void BM_LoadOneLongLine(benchmark::State &state)
{
    // The argument is in MiB: 10 gives 10,485,760 bytes with no line end among them.
    loadBank(state, QByteArray(state.range(0) << 20, 'x'));
}
BENCHMARK(BM_LoadOneLongLine)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The same bytes read whole by Qt, for the machine's own cost per byte at each size.
void BM_ReadAllReference(benchmark::State &state)
{
    const QByteArray bytes(state.range(0) << 20, 'x');
    write(QStringLiteral("Quest.bse"), bytes);
    for (auto _ : state) {
        QFile file(QStringLiteral("Quest.bse"));
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetComplexityN(bytes.size());
}
BENCHMARK(BM_ReadAllReference)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_Shuffle(benchmark::State &state)
{
    bank::QuestionBank bank;
    // The count is set by hand and no bank is read, so the shuffle is timed alone, at the largest
    // size.
    bank.QuestionCount = bank::MaxQuestions;
    for (auto _ : state) {
        bank.shuffle();
        benchmark::DoNotOptimize(bank.Order);
    }
}
BENCHMARK(BM_Shuffle);

void BM_WriteAndRereadWorkingCopy(benchmark::State &state)
{
    write(QStringLiteral("Quest.bse"), bankOf(bank::MaxQuestions));
    bank::QuestionBank bank;
    for (auto _ : state) {
        // Writing the copy releases the blocks: load them again, untimed.
        state.PauseTiming();
        bank.openBank(QStringLiteral("Quest.bse"));
        bank.readBank();
        bank.shuffle();
        state.ResumeTiming();
        bank.writeWorkingCopy();
        while (!bank.endOfWorkingCopy())
            bank.readNextBlock(
                [](const QByteArray &line, bool) { benchmark::DoNotOptimize(line); });
        // The close is timed too, as part of the working copy's cost.
        bank.QuestFile.close();
    }
}
BENCHMARK(BM_WriteAndRereadWorkingCopy)->Unit(benchmark::kMicrosecond);

// A press of the answer button on a block that is not the last: judge, then read the next
// block into the band; with `keep`, as `kurstest --results` runs, the attempt's state is also
// handed over to be kept (its writing runs on a thread of its own).
void answerPresses(benchmark::State &state, bool keep)
{
    write(QStringLiteral("Quest.bse"), bankOf(bank::MaxQuestions));
    // An outbox of each run's own: a run's attempts, never ended, are attempts cut short for
    // the next run, which would offer to take them up.
    QTemporaryDir places;
    TForm1 window;
    TForm1Probe form(window);
    if (keep)
        window.sendResultsTo(places.filePath(QStringLiteral("outbox")),
                             places.filePath(QStringLiteral("results")), {});
    form.Edit1->setText(QStringLiteral("Student"));
    form.RadioButton4->setChecked(true);
    for (auto _ : state) {
        if (form.QuestionNumber == 0 || form.QuestionNumber >= bank::MaxQuestions) {
            state.PauseTiming();
            if (form.Bank.QuestFile.isOpen())
                form.Bank.QuestFile.close();
            form.Button1Click();
            state.ResumeTiming();
        }
        form.Button2Click();
    }
}

void BM_AnswerPress(benchmark::State &state)
{
    answerPresses(state, false);
}
BENCHMARK(BM_AnswerPress)->Unit(benchmark::kMicrosecond);

void BM_AnswerPressStateKept(benchmark::State &state)
{
    answerPresses(state, true);
}
BENCHMARK(BM_AnswerPressStateKept)->Unit(benchmark::kMicrosecond);

void BM_ComposeResult(benchmark::State &state)
{
    quint16 correct = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scoring::composeResult(QStringLiteral("Иванова Мария"), correct));
        // Runs through 0 to 20 correct answers and back to 0, so the timing averages over the
        // different results.
        correct = (correct + 1) % 21;
    }
}
BENCHMARK(BM_ComposeResult);

void BM_CountdownStep(benchmark::State &state)
{
    TForm1 window;
    TForm1Probe form(window);
    quint16 second = 0;
    sys::setSecondSource([&] { return second; });
    form.Clock.MinutesLeft = 29;
    form.Clock.SecondsLeft = 59;
    for (auto _ : state) {
        second = (second + 1) % 60;
        if (form.Clock.MinutesLeft == 0)
            form.Clock.MinutesLeft = 29;
        form.countDown();
    }
    sys::setSecondSource({});
}
BENCHMARK(BM_CountdownStep);

} // namespace

int main(int argc, char *argv[])
{
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    // The benchmarks write and open Quest.bse by its bare name, so this keeps them out of the
    // caller's folder.
    QDir::setCurrent(scratch.path());
    // QApplication has already removed Qt's own options from argv; what the benchmark library does
    // not know after that is an error.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
