// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's window over a class of 30 seats on a real network share, as
// tools/checks/check-classview-share.sh sets it up: every change of every seat shown
// within 3 seconds of being on the share, a seat gone quiet mid-test told silent once its
// limit has passed by the window's clock, and the share's server stopped and started again
// under the window, which says so and comes back by itself.
// Run by that script, which gives the share by the environment:
//   KURSTEST_SHARE        the shared folder as mounted
//   KURSTEST_SHARE_SERVER tools/checks/share-server.sh
//   KURSTEST_SHARE_STATE  the folder given to share-server.sh

#include "classview/ClassWindow.h"
#include "classview/Columns.h"
#include "classview/SeatLine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <deque>

namespace {

constexpr int seats = 30;
constexpr int blocks = 20;
constexpr int silentSeat = 7;        // stops writing mid-test, as a machine that went down
constexpr int silentAfter = 5;       // answers
constexpr qint64 shownWithin = 3000; // milliseconds

// Where a seat stands, as one number that only grows through an attempt: 0 waiting, the
// block shown while in the test (answered + 1), then finished, then closed.
int stepOf(const QString &state, int answered)
{
    if (state == QLatin1String("waiting"))
        return 0;
    if (state == QLatin1String("testing"))
        return answered + 1;
    if (state == QLatin1String("finished"))
        return blocks + 2;
    return blocks + 3; // closed
}

// The same, from the row the window shows.
int stepOfRow(const QString &progress, const QString &state)
{
    if (state.startsWith(QStringLiteral("ждёт")))
        return 0;
    if (state.startsWith(QStringLiteral("закончил")))
        return blocks + 2;
    if (state.startsWith(QStringLiteral("закрыто")))
        return blocks + 3;
    static const QRegularExpression question(QStringLiteral("вопрос (\\d+) из"));
    const QRegularExpressionMatch match = question.match(progress);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

struct Change
{
    int step;
    qint64 at; // when the simulator had it on the share
};

} // namespace

class TestClassShare : public QObject
{
    Q_OBJECT

private:
    QString share = qEnvironmentVariable("KURSTEST_SHARE");
    QString server = qEnvironmentVariable("KURSTEST_SHARE_SERVER");
    QString state = qEnvironmentVariable("KURSTEST_SHARE_STATE");

    static QTableView *tableOf(QWidget *window) { return window->findChild<QTableView *>(); }

    static QString summaryOf(QWidget *window)
    {
        const auto *label = window->findChild<QLabel *>(QStringLiteral("summary"));
        return label ? label->text() : QString();
    }

    // Each seat's row: its cells by column.
    static QHash<QString, QStringList> rowsOf(QWidget *window)
    {
        QHash<QString, QStringList> rows;
        const QAbstractItemModel *model = tableOf(window)->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < classview::columnCount; ++c)
                cells.append(model->index(r, c).data().toString());
            rows.insert(cells.front(), cells);
        }
        return rows;
    }

    [[nodiscard]] bool shareServer(const QString &command)
    {
        QProcess run;
        run.start(server, {command, state});
        return run.waitForFinished(60'000) && run.exitStatus() == QProcess::NormalExit &&
               run.exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (share.isEmpty() || server.isEmpty() || state.isEmpty())
            QSKIP("needs a share: run it through tools/checks/check-classview-share.sh");
    }

    void classOnTheShare()
    {
        const QString folder = QDir(share).filePath(QStringLiteral("results"));
        QVERIFY(QDir().mkpath(folder));
        qint64 clockAhead = 0; // seconds the window's clock is moved on, for the silence
        classview::WindowSetup setup;
        setup.folder = folder;
        setup.clock = [&clockAhead] { return QDateTime::currentDateTime().addSecs(clockAhead); };
        setup.open = [](const QUrl &) { return true; };
        classview::ClassWindow window(std::move(setup));
        window.show();

        QProcess simulator;
        simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        simulator.start(QStringLiteral(KURSTEST_SEAT_SIMULATOR),
                        {folder, QString::number(seats), QStringLiteral("700"), QStringLiteral("1"),
                         QString::number(silentSeat), QString::number(silentAfter)});
        QVERIFY(simulator.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        QHash<QString, std::deque<Change>> waiting;
        QList<qint64> delays;
        qint64 slowest = 0;
        QString silentHost;
        QString buffered;
        const auto takeLines = [&] {
            buffered += QString::fromUtf8(simulator.readAllStandardOutput());
            qsizetype end;
            while ((end = buffered.indexOf(u'\n')) >= 0) {
                const QStringList words = buffered.left(end).split(u' ');
                buffered.remove(0, end + 1);
                if (words.size() == 2 && words[1] == QLatin1String("silent"))
                    silentHost = words[0];
                else if (words.size() == 4)
                    waiting[words[0]].push_back(
                        {stepOf(words[1], words[2].toInt()), clock.elapsed()});
            }
        };
        // Every change announced is shown, or a later one of its seat, within the limit.
        const auto checkShown = [&]() -> bool {
            const QHash<QString, QStringList> rows = rowsOf(&window);
            for (auto it = waiting.begin(); it != waiting.end(); ++it) {
                const QStringList row = rows.value(it.key());
                const int shown = row.isEmpty() ? -1
                                                : stepOfRow(row[int(classview::Column::Progress)],
                                                            row[int(classview::Column::State)]);
                while (!it->empty() && it->front().step <= shown) {
                    delays.append(clock.elapsed() - it->front().at);
                    it->pop_front();
                }
                if (!it->empty() && clock.elapsed() - it->front().at > shownWithin) {
                    qWarning("%s: step %d not shown after %lld ms; the row: %s",
                             qPrintable(it.key()), it->front().step,
                             clock.elapsed() - it->front().at, qPrintable(row.join(u'|')));
                    return false;
                }
            }
            return true;
        };
        while (simulator.state() != QProcess::NotRunning) {
            simulator.waitForReadyRead(20);
            takeLines();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QVERIFY(checkShown());
        }
        QCOMPARE(simulator.exitStatus(), QProcess::NormalExit);
        QCOMPARE(simulator.exitCode(), 0);
        takeLines();
        QElapsedTimer draining;
        draining.start();
        while (std::any_of(waiting.cbegin(), waiting.cend(),
                           [](const std::deque<Change> &left) { return !left.empty(); })) {
            QVERIFY(draining.elapsed() < shownWithin + 1000);
            QTest::qWait(20);
            QVERIFY(checkShown());
        }
        QCOMPARE(waiting.size(), seats);
        std::sort(delays.begin(), delays.end());
        slowest = delays.back();
        qInfo("%lld changes shown; delay median %lld ms, 95th %lld ms, slowest %lld ms",
              qint64(delays.size()), delays[delays.size() / 2], delays[delays.size() * 95 / 100],
              slowest);

        // The seat that went quiet mid-test: still in the test until its limit has passed,
        // by the window's clock, then silent; the others have closed.
        QCOMPARE(silentHost, QStringLiteral("lab-%1").arg(silentSeat, 2, 10, QChar(u'0')));
        QVERIFY(rowsOf(&window)[silentHost][int(classview::Column::State)].startsWith(
            QStringLiteral("идёт тест")));
        clockAhead = classview::silentAfterSeconds + 1;
        window.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(
            rowsOf(&window)[silentHost][int(classview::Column::State)].startsWith(
                QStringLiteral("нет связи")),
            5000);
        QVERIFY2(summaryOf(&window).contains(QStringLiteral("нет связи: 1")),
                 qPrintable(summaryOf(&window)));

        // The server goes down under the window, and comes back.
        const QString before = summaryOf(&window);
        QVERIFY(shareServer(QStringLiteral("stop")));
        QElapsedTimer outage;
        outage.start();
        QTRY_VERIFY_WITH_TIMEOUT(summaryOf(&window).contains(QStringLiteral("недоступна")) ||
                                     summaryOf(&window).contains(QStringLiteral("не отвечает")),
                                 30'000);
        qInfo("the share's outage said after %lld ms: %s", outage.elapsed(),
              qPrintable(summaryOf(&window)));
        QCOMPARE(rowsOf(&window).size(), seats); // the last seats known stay
        QVERIFY(shareServer(QStringLiteral("start")));
        outage.restart();
        QTRY_VERIFY_WITH_TIMEOUT(!summaryOf(&window).contains(QStringLiteral("недоступна")) &&
                                     !summaryOf(&window).contains(QStringLiteral("не отвечает")),
                                 60'000);
        qInfo("back after %lld ms: %s", outage.elapsed(), qPrintable(summaryOf(&window)));
        QCOMPARE(summaryOf(&window), before);
        const auto *passedOver = window.findChild<QLabel *>(QStringLiteral("passedOver"));
        QVERIFY2(rowsOf(&window).size() == seats,
                 qPrintable(QStringLiteral("%1 rows; passed over: %2")
                                .arg(rowsOf(&window).size())
                                .arg(passedOver ? passedOver->text() : QString())));
    }
};

QTEST_MAIN(TestClassShare)
#include "tst_classshare.moc"
