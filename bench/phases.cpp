// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up split into its phases, for the real window (phases) or the bare one
// (phases_bare, built from this file with PHASES_BARE and linked to Qt alone, as baseline
// is), taking the same steps as firstpaint and baseline and ending the same way.
// Prints one line a phase, at its end: its name, the process's CPU time and the wall time
// since it was started (or since main), resident memory (anonymous; file-backed and shared), peak
// resident memory, and the heap in use. bench/phases.py runs both in turn and prints the medians.
//
// Usage: phases [FOLDER], phases_bare [FOLDER]
// With a folder, the process's memory map (/proc/self/smaps) at the end of each phase is
// copied there, numbered in order, to see which mapping each phase made resident. Copying
// the map takes time, so such a run's times mean nothing.

#include "FirstPaint.h"
#ifndef PHASES_BARE
#include "Unit1/Unit1.h"
#include "io/Win1251.h"
#include "widgets/Accessibility.h"
#include "widgets/Jpeg.h"
#include "widgets/Picture.h"
#include "widgets/Resources.h"
#endif

#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

const char *mapsFolder = nullptr;

// Wall time from the moment the launcher started the process, when it says when that was
// (CLOCK_MONOTONIC nanoseconds in PHASES_LAUNCHED_NS), else from main.
qint64 launchedNs = -1;

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void mark(const std::string &phase)
{
    const double cpu = cpuMs();
    const double wall = double(monotonicNs() - launchedNs) / 1e6;
    long anon = 0, file = 0, shmem = 0, peak = 0;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        std::sscanf(line.c_str(), "RssAnon: %ld", &anon);
        std::sscanf(line.c_str(), "RssFile: %ld", &file);
        std::sscanf(line.c_str(), "RssShmem: %ld", &shmem);
        std::sscanf(line.c_str(), "VmHWM: %ld", &peak);
    }
    const struct mallinfo2 heap = mallinfo2();
    std::printf("%s %.3f %.3f %ld %ld %ld %zu\n", phase.c_str(), cpu, wall, anon, file + shmem,
                peak, (heap.uordblks + heap.hblkhd) / 1024);
    if (mapsFolder) {
        static int n = 0;
        std::ifstream maps("/proc/self/smaps");
        std::ofstream(std::string(mapsFolder) + "/" + std::to_string(n++) + "-" + phase)
            << maps.rdbuf();
    }
}

// A widget's first paint ends where the next widget's begins; the last one ends with the
// event loop, which the quit after the first paint ends on its next turn.
class PaintMarks final : public QObject
{
public:
    PaintMarks() { qApp->installEventFilter(this); }

    void finish()
    {
        if (!m_painting.empty())
            mark("paint-" + m_painting);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen.contains(watched)) {
            m_seen.insert(watched);
            if (m_painting.empty())
                mark("until-first-paint");
            else
                mark("paint-" + m_painting);
            m_painting = watched->objectName().isEmpty() ? watched->metaObject()->className()
                                                         : watched->objectName().toStdString();
        }
        return false;
    }

private:
    QSet<QObject *> m_seen;
    std::string m_painting;
};

#ifdef PHASES_BARE
int run(QApplication &app, PaintMarks &paints)
{
    QWidget window;
    window.setFixedSize(689, 393);
    QLabel label(QStringLiteral("ТЕСТ"), &window);
    mark("controls");
    window.show();
    mark("show");
    const int code = app.exec();
    paints.finish();
    return code;
}

#else
int run(QApplication &app, PaintMarks &paints)
{
    if (!io::win1251Available())
        return 1;
    mark("codec-check");
    // The picture is decoded inside a paint: its decoding is a phase of its own, and the
    // paint it happens in goes on afterwards.
    widgets::setPictureDecoder([](const QByteArray &data) {
        mark("picture-read");
        QImage image = widgets::decodeJpeg(data);
        mark("picture-decode");
        return image;
    });
    widgets::loadResources();
    mark("resources");
    widgets::installAccessibility();
    mark("accessibility");
    TForm1 Form1;
    mark("controls");
    Form1.show();
    mark("show");
    const int code = app.exec();
    paints.finish();
    return code;
}

#endif

} // namespace

int main(int argc, char *argv[])
{
    const char *launched = std::getenv("PHASES_LAUNCHED_NS");
    launchedNs = launched ? std::strtoll(launched, nullptr, 10) : monotonicNs();
    mark("to-main");
    if (argc > 1)
        mapsFolder = argv[1];
    QApplication app(argc, argv);
    mark("application");
    QuitAfterFirstPaint quit;
    PaintMarks paints;
    return run(app, paints);
}
