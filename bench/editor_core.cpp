// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The editor's work behind one click: opening a bank, laying a set out for a course's key
// (with and without pinned options), and a save (the bank's bytes, then the backup and
// the file itself written whole).

#include "questions/BankReading.h"
#include "questions/BankWriting.h"
#include "questions/KeyFit.h"
#include "questions/Question.h"
#include "scoring/Scoring.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// `count` questions of question-sized text, the right option at a random place; with
// `pins`, one question in four pins its last option, as «все ответы верны» is.
QList<questions::Question> setOf(int count, bool pins)
{
    std::mt19937 random(20270102);
    QList<questions::Question> set;
    for (int k = 1; k <= count; ++k) {
        questions::Question question;
        question.text = QStringLiteral("Вопрос %1 о предмете, который стоит спросить?").arg(k);
        question.options = {QStringLiteral("первый ответ из трёх"), QStringLiteral("второй ответ"),
                            QStringLiteral("третий ответ, самый длинный из всех")};
        question.right = static_cast<int>(random() % 3);
        if (pins && k % 4 == 0)
            question.pinned[2] = true;
        set.append(question);
    }
    return set;
}

void BM_FitKey(benchmark::State &state)
{
    const QList<questions::Question> set =
        setOf(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(questions::fitKey(set, scoring::Course::First));
}
BENCHMARK(BM_FitKey)
    ->ArgsProduct({{1, 20, 50}, {0, 1}})
    ->ArgNames({"questions", "pins"})
    ->Unit(benchmark::kMicrosecond);

// A click on «Сохранить»: the fit, the bytes in Windows-1251, and the file replaced whole
// with its backup, on the disk the build is on.
void BM_FitAndSave(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Quest.bse"));
    const QList<questions::Question> set = setOf(50, true);
    for (auto _ : state) {
        const auto fit = questions::fitKey(set, scoring::Course::First);
        const auto *layout = std::get_if<questions::Layout>(&fit);
        if (!layout)
            qFatal("the set does not fit the key");
        const io::Result<QByteArray> bytes =
            questions::bankBytes(questions::laidOut(set, *layout), io::TextEncoding::Windows1251);
        if (!bytes.ok() || !questions::writeBank(path, bytes.value()).ok())
            qFatal("the save failed");
    }
}
BENCHMARK(BM_FitAndSave)->Unit(benchmark::kMicrosecond);

void BM_OpenBank(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Quest.bse"));
    const QList<questions::Question> set = setOf(50, false);
    const auto fit = questions::fitKey(set, scoring::Course::First);
    const io::Result<QByteArray> bytes = questions::bankBytes(
        questions::laidOut(set, std::get<questions::Layout>(fit)), io::TextEncoding::Windows1251);
    if (!bytes.ok() || !questions::writeWhole(path, bytes.value()).ok())
        qFatal("cannot write the bank");
    for (auto _ : state)
        benchmark::DoNotOptimize(questions::openBank(path, scoring::Course::First));
}
BENCHMARK(BM_OpenBank)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
