// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A class of seats for the teacher's view, without the windows: each seat a SeatFile of its
// own, as a running kurstest keeps one, taken through whole attempts one answer a step.
// Prints a line when each change is on the disk, for a test to time the view by:
//   <host> <state> <answered> <points or ->
// and "<host> silent" when a seat stops writing mid-test, as a machine that went down.
// Usage: seat_simulator FOLDER SEATS [STEP_MS] [ATTEMPTS] [SILENT_SEAT] [SILENT_AFTER]
// SILENT_SEAT (from 1) stops after SILENT_AFTER answers of its first attempt; 0 for none.

#include "results/SeatFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int blocks = 20;

struct SimulatedSeat
{
    std::unique_ptr<results::SeatFile> file;
    results::Seat seat;
    int attempt = 0;
    bool silent = false;
};

void say(SimulatedSeat &s)
{
    s.seat.written = QDateTime::currentDateTime();
    s.file->tell(s.seat);
    (void)s.file->flush(std::chrono::seconds(30));
    std::printf("%s %s %d %s\n", qPrintable(s.seat.host), results::stateWord(s.seat.state).data(),
                s.seat.answered,
                s.seat.state == results::Seat::State::Finished && s.seat.points
                    ? qPrintable(QString::number(*s.seat.points))
                    : "-");
    std::fflush(stdout);
}

// One step of a seat: the next answer, the end of the attempt, or the next student.
void step(SimulatedSeat &s, int index, int attempts)
{
    using State = results::Seat::State;
    results::Seat &seat = s.seat;
    switch (seat.state) {
    case State::Waiting:
    case State::Finished:
        if (s.attempt == attempts) {
            seat.state = State::Closed;
            break;
        }
        ++s.attempt;
        seat.state = State::Testing;
        seat.name = QStringLiteral("Студент %1-%2").arg(index).arg(s.attempt);
        seat.course = 1 + index % 2;
        seat.answered = 0;
        seat.blocks = blocks;
        seat.leftCount = 0;
        seat.leftSeconds = 0;
        seat.points.reset();
        seat.grade.clear();
        break;
    case State::Testing:
        ++seat.answered;
        // Every seventh seat leaves the window now and then.
        if (index % 7 == 0 && seat.answered % 5 == 0) {
            ++seat.leftCount;
            seat.leftSeconds += 4.5;
        }
        if (seat.answered == blocks) {
            seat.state = State::Finished;
            seat.points = 2 * (blocks - index % 5);
            seat.grade = seat.points >= 36 ? QStringLiteral("5") : QStringLiteral("4");
        }
        break;
    case State::Closed:
        return;
    }
    const int secondsLeft = 10 * 60 - seat.answered * 25;
    seat.timeLeft = seat.state == State::Testing ? QStringLiteral("%1:%2")
                                                       .arg(secondsLeft / 60, 2, 10, QChar(u'0'))
                                                       .arg(secondsLeft % 60, 2, 10, QChar(u'0'))
                                                 : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kurstest"));
    QCoreApplication::setApplicationVersion(QStringLiteral("simulated"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr,
                     "usage: seat_simulator FOLDER SEATS [STEP_MS] [ATTEMPTS] [SILENT_SEAT] "
                     "[SILENT_AFTER]\n");
        return 2;
    }
    const QString folder = args.at(1);
    const int count = args.at(2).toInt();
    const int stepMs = args.value(3, QStringLiteral("500")).toInt();
    const int attempts = args.value(4, QStringLiteral("1")).toInt();
    const int silentSeat = args.value(5, QStringLiteral("0")).toInt();
    const int silentAfter = args.value(6, QStringLiteral("5")).toInt();

    // Each seat a user of its own, as on the machines of a class.
    QTemporaryDir homes;
    std::vector<SimulatedSeat> seats(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        SimulatedSeat &s = seats[static_cast<std::size_t>(i)];
        const QString host = QStringLiteral("lab-%1").arg(i + 1, 2, 10, QChar(u'0'));
        s.file = std::make_unique<results::SeatFile>(
            folder, homes.filePath(QStringLiteral("seat%1").arg(i + 1)), host);
        s.seat = results::waitingSeat();
        s.seat.host = host;
        say(s);
    }
    for (bool going = true; going;) {
        QThread::msleep(static_cast<unsigned long>(stepMs));
        going = false;
        for (int i = 0; i < count; ++i) {
            SimulatedSeat &s = seats[static_cast<std::size_t>(i)];
            if (s.silent || s.seat.state == results::Seat::State::Closed)
                continue;
            going = true;
            step(s, i + 1, attempts);
            if (i + 1 == silentSeat && s.attempt == 1 &&
                s.seat.state == results::Seat::State::Testing && s.seat.answered == silentAfter) {
                s.silent = true;
                std::printf("%s silent\n", qPrintable(s.seat.host));
                std::fflush(stdout);
                continue;
            }
            say(s);
        }
    }
    return 0;
}
