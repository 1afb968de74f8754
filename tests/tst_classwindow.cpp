// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window «Класс kurstest» driven as a teacher drives it: the rows follow the seat files
// of the folder, in the order chosen; a folder that goes away is said and the window comes
// back with it; the report and the page to print open in the browser; and each row reads
// whole to a screen reader.

#include "HelperChecks.h"
#include "ModalBox.h"
#include "SeatFiles.h"
#include "Unprivileged.h"
#include "classview/ClassWindow.h"
#include "classview/Columns.h"
#include "results/Record.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

using State = results::Seat::State;

namespace {

QDateTime now()
{
    return QDateTime::currentDateTime().addMSecs(-QTime::currentTime().msec());
}

// A window over `folder` whose browser and file manager are `opened`.
std::unique_ptr<classview::ClassWindow> windowOver(const QString &folder, QList<QUrl> &opened)
{
    classview::WindowSetup setup;
    setup.folder = folder;
    setup.open = [&opened](const QUrl &url) {
        opened.append(url);
        return true;
    };
    auto window = std::make_unique<classview::ClassWindow>(std::move(setup));
    window->show();
    return window;
}

QTableView *tableOf(QWidget *window)
{
    return window->findChild<QTableView *>();
}

QPushButton *button(QWidget *window, const QString &text)
{
    for (QPushButton *found : window->findChildren<QPushButton *>())
        if (found->text() == text)
            return found;
    return nullptr;
}

QString summaryOf(QWidget *window)
{
    const auto *label = window->findChild<QLabel *>(QStringLiteral("summary"));
    return label ? label->text() : QString();
}

// The table's column as the teacher sees it, top to bottom.
QStringList column(QWidget *window, classview::Column which)
{
    const QAbstractItemModel *model = tableOf(window)->model();
    QStringList cells;
    for (int r = 0; r < model->rowCount(); ++r)
        cells.append(model->index(r, int(which)).data().toString());
    return cells;
}

// A class of five: in a test, finished, silent (its file 5 min old at first sight),
// waiting; names whose numbers sort as numbers.
[[nodiscard]] bool writeClass(const QString &folder)
{
    const QDateTime at = now();
    results::Seat pc1 = seatOf(QStringLiteral("pc1"), State::Testing, at);
    pc1.timeLeft = QStringLiteral("02:30");
    results::Seat pc10 = seatOf(QStringLiteral("pc10"), State::Testing, at);
    pc10.timeLeft = QStringLiteral("05:00");
    results::Seat pc11 = seatOf(QStringLiteral("pc11"), State::Testing, at.addSecs(-300));
    pc11.timeLeft = QStringLiteral("12:00");
    for (const results::Seat &seat :
         {pc1, pc10, pc11, seatOf(QStringLiteral("pc2"), State::Finished, at),
          seatOf(QStringLiteral("pc3"), State::Waiting, at)})
        HELPER_VERIFY(writeSeat(folder, seat));
    return true;
}

// A window over a scratch folder holding the class of writeClass(), its rows shown.
struct OpenClass
{
    QTemporaryDir dir;
    QList<QUrl> opened;
    std::unique_ptr<classview::ClassWindow> window;

    [[nodiscard]] bool open()
    {
        HELPER_VERIFY(dir.isValid());
        HELPER_VERIFY(writeClass(dir.path()));
        window = windowOver(dir.path(), opened);
        HELPER_VERIFY(QTest::qWaitFor(
            [&] { return column(window.get(), classview::Column::Seat).size() == 5; }));
        return true;
    }
};

// One record of an attempt ended today, answered Б throughout.
results::Record record()
{
    results::Record r;
    r.id = QStringLiteral("0123456789abcdef0123456789abcdef");
    r.name = QStringLiteral("Анна");
    r.course = 1;
    r.ended = now().addSecs(-60);
    r.started = r.ended.addSecs(-600);
    r.bank = {QStringLiteral("Quest.bse"), QString(64, u'a'), 20};
    r.questions = 20;
    for (int position = 1; position <= 20; ++position)
        r.answers.append({position, QChar(u'Б'), 5.0});
    r.answered = 20;
    r.points = 10; // Б is the key's at 5 positions
    r.grade = QStringLiteral("2");
    r.host = QStringLiteral("pc1");
    r.program = QStringLiteral("kurstest 0.1.0");
    return r;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class TestClassWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The page to print goes into the program's own data folder, here a scratch one.
        QVERIFY(m_data.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        QCoreApplication::setApplicationName(QStringLiteral("kurstest-class"));
    }

    void cleanup()
    {
        const QWidgetList open = QApplication::topLevelWidgets();
        QVERIFY(
            std::none_of(open.cbegin(), open.cend(), [](QWidget *w) { return w->isVisible(); }));
    }

    // A file that changes is in its row by the next look, a second on; a file that goes
    // takes its row with it, and a new one brings one.
    void rowsFollowTheFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        results::Seat pc1 = seatOf(QStringLiteral("pc1"), State::Testing, now(), 11);
        QVERIFY(writeSeat(dir.path(), pc1));
        QVERIFY(writeSeat(dir.path(), seatOf(QStringLiteral("pc2"), State::Testing, now())));
        QList<QUrl> opened;
        const auto window = windowOver(dir.path(), opened);
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Класс kurstest — ") + QDir::toNativeSeparators(dir.path()));
        QTRY_COMPARE(column(window.get(), classview::Column::Seat),
                     (QStringList{QStringLiteral("pc1"), QStringLiteral("pc2")}));
        QCOMPARE(column(window.get(), classview::Column::Progress).first(),
                 QStringLiteral("вопрос 12 из 20"));

        pc1.answered = 12;
        pc1.written = now();
        QVERIFY(writeSeat(dir.path(), pc1));
        QElapsedTimer took;
        took.start();
        QTRY_COMPARE_WITH_TIMEOUT(column(window.get(), classview::Column::Progress).first(),
                                  QStringLiteral("вопрос 13 из 20"), 4000);
        QVERIFY2(took.elapsed() <= classview::refreshMilliseconds + 500,
                 qPrintable(QString::number(took.elapsed())));

        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("pc2.seat"))));
        QVERIFY(writeSeat(dir.path(), seatOf(QStringLiteral("pc3"), State::Waiting, now())));
        window->refresh();
        QTRY_COMPARE(column(window.get(), classview::Column::Seat),
                     (QStringList{QStringLiteral("pc1"), QStringLiteral("pc3")}));
        QCOMPARE(column(window.get(), classview::Column::State).last(),
                 QStringLiteral("ждёт студента"));
    }

    void summary()
    {
        OpenClass open;
        QVERIFY(open.open());
        QCOMPARE(summaryOf(open.window.get()),
                 QStringLiteral("В тесте: 2, закончили: 1, нет связи: 1"));
        QCOMPARE(column(open.window.get(), classview::Column::State).last(),
                 QStringLiteral("нет связи 5 мин"));
    }

    // Each order chosen with the keys in «Порядок», and the same orders by the header.
    void orders_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("seats");
        QTest::newRow("by seat, numbers as numbers")
            << 0
            << QStringList{QStringLiteral("pc1"), QStringLiteral("pc2"), QStringLiteral("pc3"),
                           QStringLiteral("pc10"), QStringLiteral("pc11")};
        QTest::newRow("by state: silent first, finished last")
            << 1
            << QStringList{QStringLiteral("pc11"), QStringLiteral("pc1"), QStringLiteral("pc10"),
                           QStringLiteral("pc3"), QStringLiteral("pc2")};
        QTest::newRow("by time left: least first, no time after")
            << 2
            << QStringList{QStringLiteral("pc1"), QStringLiteral("pc10"), QStringLiteral("pc11"),
                           QStringLiteral("pc2"), QStringLiteral("pc3")};
    }

    void orders()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, seats);
        OpenClass open;
        QVERIFY(open.open());
        const auto &window = open.window;
        auto *orders = window->findChild<QComboBox *>();
        QVERIFY(orders);
        // From the other end, so that every row moves the choice.
        QTest::keyClick(orders, Qt::Key_End);
        QTest::keyClick(orders, Qt::Key_Home);
        for (int i = 0; i < choice; ++i)
            QTest::keyClick(orders, Qt::Key_Down);
        QCOMPARE(orders->currentIndex(), choice);
        QCOMPARE(column(window.get(), classview::Column::Seat), seats);

        // Sorted by another column's header, then by this order's: the choice follows.
        QHeaderView *header = tableOf(window.get())->horizontalHeader();
        const auto clickHeader = [&](classview::Column which) {
            const int x =
                header->sectionViewportPosition(int(which)) + header->sectionSize(int(which)) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        };
        clickHeader(classview::Column::Name);
        QCOMPARE(orders->currentIndex(), -1);
        const classview::Column byChoice[] = {classview::Column::Seat, classview::Column::State,
                                              classview::Column::TimeLeft};
        clickHeader(byChoice[choice]);
        QCOMPARE(orders->currentIndex(), choice);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(column(window.get(), classview::Column::Seat), seats);
    }

    // The folder goes (removed, or made unreadable) and comes back: the window says so,
    // keeps the last seats greyed as old, and recovers by itself.
    void folderGoesAndComes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("words");
        QTest::newRow("removed and made again")
            << QStringLiteral("removed") << QStringLiteral("недоступна: папки нет");
        QTest::newRow("made unreadable")
            << QStringLiteral("closed") << QStringLiteral("недоступна: нет права на чтение");
    }

    void folderGoesAndComes()
    {
        QFETCH(QString, how);
        QFETCH(QString, words);
        if (how == u"closed" && ranUnprivileged())
            return;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("class"));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(writeSeat(folder, seatOf(QStringLiteral("pc1"), State::Testing, now())));
        QList<QUrl> opened;
        const auto window = windowOver(folder, opened);
        QTRY_COMPARE(column(window.get(), classview::Column::Seat).size(), 1);
        const QModelIndex cell = tableOf(window.get())->model()->index(0, 0);
        QVERIFY(!cell.data(Qt::ForegroundRole).isValid());

        const QByteArray path = QFile::encodeName(folder);
        if (how == u"removed")
            QVERIFY(QDir(folder).removeRecursively());
        else
            QCOMPARE(::chmod(path.constData(), 0), 0);
        window->refresh();
        QTRY_VERIFY2(summaryOf(window.get()).contains(words), qPrintable(summaryOf(window.get())));
        QVERIFY(summaryOf(window.get()).contains(QStringLiteral("Места показаны, как были в")));
        QCOMPARE(column(window.get(), classview::Column::Seat), QStringList{QStringLiteral("pc1")});
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(),
                 QPalette().color(QPalette::Disabled, QPalette::Text));
        QVERIFY(cell.data(Qt::AccessibleTextRole)
                    .toString()
                    .endsWith(QStringLiteral("сведения устарели")));

        if (how == u"removed") {
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(writeSeat(folder, seatOf(QStringLiteral("pc1"), State::Testing, now())));
        } else {
            QCOMPARE(::chmod(path.constData(), 0700), 0);
        }
        window->refresh();
        QTRY_COMPARE(summaryOf(window.get()),
                     QStringLiteral("В тесте: 1, закончили: 0, нет связи: 0"));
        QVERIFY(!cell.data(Qt::ForegroundRole).isValid());
    }

    // «Отчёт» writes the folder's report, as kurstest-report does, and hands its page to the
    // browser; the window goes on meanwhile.
    void report()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.path(), QStringLiteral("r1.json"), results::toJson(record())));
        QVERIFY(writeSeat(dir.path(), seatOf(QStringLiteral("pc1"), State::Finished, now())));
        QList<QUrl> opened;
        const auto window = windowOver(dir.path(), opened);
        QPushButton *report = button(window.get(), QStringLiteral("&Отчёт"));
        QVERIFY(report);
        QList<SeenBox> boxes = runAndCloseBoxes([&] {
            QTest::mouseClick(report, Qt::LeftButton);
            QTRY_COMPARE(opened.size(), 1);
        });
        QCOMPARE(boxes.size(), 0);
        const QString page = dir.filePath(QStringLiteral("отчёт.html"));
        QCOMPARE(opened.first(), QUrl::fromLocalFile(page));
        QFile html(page);
        QVERIFY(html.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(html.readAll()).contains(QStringLiteral("Анна")));
        QCOMPARE(entries(dir.path()),
                 (QStringList{QStringLiteral("pc1.seat"), QStringLiteral("r1.json"),
                              QStringLiteral("отчёт.html"), QStringLiteral("отчёт.xlsx")}));
        QVERIFY(report->isEnabled());

        // A folder with seats alone has no report: a box says so and nothing is opened.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("r1.json"))));
        boxes = runAndCloseBoxes([&] {
            QTest::mouseClick(report, Qt::LeftButton);
            QTRY_VERIFY(report->isEnabled());
            QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
        });
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().text.contains(QStringLiteral("нет результатов kurstest")),
                 qPrintable(boxes.first().text));
        QCOMPARE(opened.size(), 1);
    }

    // «Для печати» writes the class as it stands, in the order shown, into the teacher's own
    // data folder, never the students', and opens it.
    void printPage()
    {
        OpenClass open;
        QVERIFY(open.open());
        const QTemporaryDir &dir = open.dir;
        const QList<QUrl> &opened = open.opened;
        const auto &window = open.window;
        const QStringList before = entries(dir.path());
        QTest::mouseClick(button(window.get(), QStringLiteral("Для п&ечати")), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        const QString path = opened.first().toLocalFile();
        QVERIFY2(path.startsWith(m_data.path() + QStringLiteral("/kurstest-class/класс-")),
                 qPrintable(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(file.readAll());
        QVERIFY(page.contains(QStringLiteral("В тесте: 2, закончили: 1, нет связи: 1")));
        qsizetype at = 0;
        for (const QString &seat : column(window.get(), classview::Column::Seat)) {
            const qsizetype found = page.indexOf(QStringLiteral("<td>%1</td>").arg(seat), at);
            QVERIFY2(found > at, qPrintable(seat));
            at = found;
        }
        QVERIFY(page.contains(QStringLiteral("закончил: 34 балла, оценка 5")));
        QCOMPARE(entries(dir.path()), before);
        QCOMPARE(entries(QFileInfo(path).absolutePath()), QStringList{QFileInfo(path).fileName()});
    }

    // The seat cell of each row gives a screen reader the whole seat in one sentence.
    void rowsReadWhole()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        results::Seat seat = seatOf(QStringLiteral("pc1"), State::Testing, now());
        seat.leftCount = 2;
        seat.leftSeconds = 30;
        QVERIFY(writeSeat(dir.path(), seat));
        QVERIFY(writeSeat(dir.path(), seatOf(QStringLiteral("pc2"), State::Finished, now())));
        QList<QUrl> opened;
        const auto window = windowOver(dir.path(), opened);
        QTRY_COMPARE(column(window.get(), classview::Column::Seat).size(), 2);
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(tableOf(window.get()));
        QVERIFY(table && table->tableInterface());
        const QStringList spoken{
            QStringLiteral("pc1, Студент pc1, 1 курс, вопрос 12 из 20, осталось 14:31, ушёл 2 "
                           "раза, всего 0:30, идёт тест"),
            QStringLiteral("pc2, Студент pc2, 1 курс, закончил: 34 балла, оценка 5")};
        for (int r = 0; r < spoken.size(); ++r) {
            QAccessibleInterface *cell = table->tableInterface()->cellAt(r, 0);
            QVERIFY(cell);
            QCOMPARE(cell->text(QAccessible::Name), spoken.at(r));
        }
    }

    // Keys alone: the order, the table, then the buttons, each pressed with the space bar.
    void keysReachEverything()
    {
        OpenClass open;
        QVERIFY(open.open());
        const QTemporaryDir &dir = open.dir;
        const QList<QUrl> &opened = open.opened;
        const auto &window = open.window;
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(QApplication::focusWidget(), window->findChild<QComboBox *>());
        const QList<QWidget *> chain{tableOf(window.get()),
                                     button(window.get(), QStringLiteral("&Отчёт")),
                                     button(window.get(), QStringLiteral("Открыть &папку")),
                                     button(window.get(), QStringLiteral("Для п&ечати"))};
        for (QWidget *next : chain) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
    }

private:
    QTemporaryDir m_data;
};

QTEST_MAIN(TestClassWindow)
#include "tst_classwindow.moc"
