// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ModalBox.h"
#include "dialogs/Dialogs.h"
#include "io/Errors.h"

#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <new>
#include <stdexcept>

using namespace io;

// Checks how a failure turns into the words a user reads, from a system or Windows error number,
// through the code and message of an EInOutError, to the text and title of a real modal box. Tests
// with a `_data` partner run once per row of the table it fills, so the pair must agree on column
// names and types. The earlier tests call the conversion functions directly, while the later ones
// open boxes through `dialogs`. A box blocks its caller, so whatever inspects and closes it has to
// be arranged before the call that opens it.
class TestErrors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and after every data row, so a forgotten box is
    // reported against the row that left it open.
    void cleanup()
    {
        // Closed widgets may still exist as hidden top-level windows, so only visible ones count
        // as left open.
        for (const QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), "a box was left open");
    }

    // What the student reads in the error box for each code, full stop included.
    void ioErrorsReadAsWords_data()
    {
        // The `<<` values follow the order of these columns, and QFETCH finds them by name. A
        // wrong name or type shows up only when the test runs, not when it compiles.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2") << 2 << "File not found.";
        QTest::newRow("3") << 3 << "Invalid filename.";
        QTest::newRow("4") << 4 << "Too many open files.";
        QTest::newRow("5") << 5 << "File access denied.";
        QTest::newRow("100") << 100 << "Read beyond end of file.";
        QTest::newRow("101") << 101 << "Disk full.";
        // A code without words of its own falls back to its number, so 102 reads "I/O error 102."
        // and still gets the full stop.
        QTest::newRow("102") << 102 << "I/O error 102.";
        QTest::newRow("104") << 104 << "I/O error 104.";
        QTest::newRow("106") << 106 << "Invalid numeric input.";
    }

    void ioErrorsReadAsWords()
    {
        QFETCH(int, code);
        QFETCH(QString, shown);
        // The message itself carries no full stop; errorBoxText adds it. Code 2 gives "File not
        // found", which is shown as "File not found.".
        QCOMPARE(errorBoxText(EInOutError(code).message()), shown);
    }

    // A system error with words of the program's own reads as them; any other as the
    // system's number and words, never as a code it happens to equal.
    void systemErrorsMapToCodes_data()
    {
        QTest::addColumn<int>("err");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // These messages have no full stop because the test compares message() directly, before
        // errorBoxText has worked on it.
        QTest::newRow("ENOENT") << ENOENT << 2 << "File not found";
        QTest::newRow("ENOTDIR") << ENOTDIR << 3 << "Invalid filename";
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 3 << "Invalid filename";
        QTest::newRow("ELOOP") << ELOOP << 3 << "Invalid filename";
        QTest::newRow("EMFILE") << EMFILE << 4 << "Too many open files";
        QTest::newRow("ENFILE") << ENFILE << 4 << "Too many open files";
        QTest::newRow("EACCES") << EACCES << 5 << "File access denied";
        QTest::newRow("EPERM") << EPERM << 5 << "File access denied";
        QTest::newRow("EISDIR") << EISDIR << 5 << "File access denied";
        QTest::newRow("EROFS") << EROFS << 5 << "File access denied";
        QTest::newRow("ENOSPC") << ENOSPC << 101 << "Disk full";
        QTest::newRow("EDQUOT") << EDQUOT << 101 << "Disk full";
        QTest::newRow("EFBIG") << EFBIG << 101 << "Disk full";
        // EIO is 5 on Linux, the same number as the program's code for "File access denied". The
        // row fails if the system number is passed through as a code.
        QTest::newRow("EIO is no access denied")
            << EIO << ioSystemError << "I/O error 5 (Input/output error)";
        QTest::newRow("EXDEV") << EXDEV << ioSystemError
                               << "I/O error 18 (Invalid cross-device link)";
        // The words in brackets are the system's own, so this row and the two before it expect the
        // C library's English wording.
        QTest::newRow("a number the system does not know")
            << 4242 << ioSystemError << "I/O error 4242 (Unknown error 4242)";
    }

    void systemErrorsMapToCodes()
    {
        QFETCH(int, err);
        QFETCH(int, code);
        QFETCH(QString, message);
        try {
            // The call must throw. The catch block returns once its comparisons pass, so QFAIL is
            // reached only if the call came back normally.
            raiseOsError(err);
        } catch (const EInOutError &error) {
            QCOMPARE(error.errorCode(), code);
            // QCOMPARE wants both sides of one type, hence the cast. The original number survives
            // translation: ENOSPC gives code 101, yet systemError() still holds ENOSPC.
            QCOMPARE(error.systemError(), static_cast<long long>(err));
            QCOMPARE(error.message(), message);
            return;
        }
        QFAIL("raiseOsError returned");
    }

    // Windows reports GetLastError() codes; the words must be those of the same failures here.
    void windowsErrorsMapToCodes_data()
    {
        // The row values carry the ULL suffix because a plain int would not match a qulonglong
        // column, and Qt Test checks that at run time.
        QTest::addColumn<qulonglong>("err");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("ERROR_FILE_NOT_FOUND") << 2ULL << 2 << "File not found";
        QTest::newRow("ERROR_PATH_NOT_FOUND") << 3ULL << 3 << "Invalid filename";
        QTest::newRow("ERROR_TOO_MANY_OPEN_FILES") << 4ULL << 4 << "Too many open files";
        QTest::newRow("ERROR_ACCESS_DENIED") << 5ULL << 5 << "File access denied";
        QTest::newRow("ERROR_WRITE_PROTECT") << 19ULL << 5 << "File access denied";
        QTest::newRow("ERROR_INVALID_NAME") << 123ULL << 3 << "Invalid filename";
        QTest::newRow("ERROR_BAD_PATHNAME") << 161ULL << 3 << "Invalid filename";
        QTest::newRow("ERROR_FILENAME_EXCED_RANGE") << 206ULL << 3 << "Invalid filename";
        QTest::newRow("ERROR_DIRECTORY") << 267ULL << 3 << "Invalid filename";
        // Several Windows numbers share one code: 39, 112 and 223 all become 101, "Disk full".
        QTest::newRow("ERROR_HANDLE_DISK_FULL") << 39ULL << 101 << "Disk full";
        QTest::newRow("ERROR_DISK_FULL") << 112ULL << 101 << "Disk full";
        QTest::newRow("ERROR_FILE_TOO_LARGE") << 223ULL << 101 << "Disk full";
        // Other codes are Windows' own, with Windows' words, which only Windows has: here
        // the number stands alone.
        QTest::newRow("ERROR_SHARING_VIOLATION") << 32ULL << ioSystemError << "I/O error 32";
        QTest::newRow("ERROR_LOCK_VIOLATION") << 33ULL << ioSystemError << "I/O error 33";
        QTest::newRow("ERROR_INVALID_HANDLE") << 6ULL << ioSystemError << "I/O error 6";
        // Windows numbers that equal codes with words of their own must not borrow them.
        QTest::newRow("ERROR_TOO_MANY_SEMAPHORES is no end of file")
            << 100ULL << ioSystemError << "I/O error 100";
        // The program's own 101 means "Disk full", so this row fails if an unmapped Windows number
        // is looked up in the program's list of words.
        QTest::newRow("ERROR_EXCL_SEM_ALREADY_OWNED is no full disk")
            << 101ULL << ioSystemError << "I/O error 101";
        QTest::newRow("ERROR_SEM_USER_LIMIT is no numeric input")
            << 106ULL << ioSystemError << "I/O error 106";
    }

    void windowsErrorsMapToCodes()
    {
        QFETCH(qulonglong, err);
        QFETCH(int, code);
        QFETCH(QString, message);
        try {
            raiseWindowsError(static_cast<unsigned long>(err));
        } catch (const EInOutError &error) {
            QCOMPARE(error.errorCode(), code);
            // The Windows number is kept beside the code: 112 gives errorCode() 101 and
            // systemError() 112.
            QCOMPARE(error.systemError(), static_cast<long long>(err));
            QCOMPARE(error.message(), message);
            return;
        }
        QFAIL("raiseWindowsError returned");
    }

    void fullStopRule_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The numbers in the row names are the codes of the last character, which alone decides
        // these cases. The rows pin the upper edge: "." is 46 and is left alone, "/" is 47 and
        // gets a stop.
        QTest::newRow("plain gets a stop") << "Disk full"
                                           << "Disk full.";
        QTest::newRow("empty stays empty") << ""
                                           << "";
        QTest::newRow("stop kept") << "Done."
                                   << "Done.";
        QTest::newRow("bracket (41)") << "Too many (at most 50)"
                                      << "Too many (at most 50)";
        QTest::newRow("space (32)") << "Odd "
                                    << "Odd ";
        QTest::newRow("exclamation (33)") << "Stop!"
                                          << "Stop!";
        QTest::newRow("slash (47) gets a stop") << "a/"
                                                << "a/.";
        // The last letter is U+0430, or 1072, far above the characters that suppress the stop.
        QTest::newRow("Cyrillic gets a stop")
            << QStringLiteral("Ошибка") << QStringLiteral("Ошибка.");
    }

    void fullStopRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(message), shown);
    }

    void applicationTitleRule_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("title");
        QTest::newRow("our program") << "/usr/bin/kurstest"
                                     << "kurstest";
        // The folder and the extension go, "K" stays as it is and "ursTest" is lowered, which
        // gives "Kurstest".
        QTest::newRow("first letter kept, rest lowered") << "C:/Apps/KursTest.exe"
                                                         << "Kurstest";
        // Cutting at the last dot would give "Test.Run" instead, so this row tells the two rules
        // apart.
        QTest::newRow("cut at the first dot") << "Test.Run.me"
                                              << "Test";
        QTest::newRow("one letter") << "k"
                                    << "k";
        QTest::newRow("lower first letter stays") << "kURS"
                                                  << "kurs";
    }

    void applicationTitleRule()
    {
        QFETCH(QString, program);
        QFETCH(QString, title);
        QCOMPARE(dialogs::defaultApplicationTitle(program), title);
    }

    // Whatever escapes a handler is shown, and the program goes on.
    void escapedErrorShowsInTheErrorBox_data()
    {
        // The table holds a number for each kind of failure, and the test body turns it into the
        // matching throw.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("I/O error") << 0 << "File not found.";
        QTest::newRow("out of memory") << 1 << "Out of memory.";
        QTest::newRow("any other standard exception") << 2 << "the clock went backwards.";
    }

    void escapedErrorShowsInTheErrorBox()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        // Stays false if the exception gets out of runHandler, because the assignment after that
        // call would then be skipped.
        bool after = false;
        const auto box = runAndCloseBox([&] {
            dialogs::runHandler([kind] {
                if (kind == 0)
                    raiseOsError(ENOENT);
                if (kind == 1)
                    throw std::bad_alloc();
                // Reached only for kind 2, since both branches above leave by throwing. The box
                // shows the what() text with a full stop added.
                throw std::runtime_error("the clock went backwards");
            });
            after = true;
        });
        // An empty result means no box was seen, so this has to be checked before `box` is
        // dereferenced.
        QVERIFY(box.has_value());
        QVERIFY(box->isErrorBox);
        QCOMPARE(box->icon, QMessageBox::Critical);
        QCOMPARE(box->title, dialogs::applicationTitle());
        QCOMPARE(box->text, text);
        QVERIFY(after);
    }

    void messageBoxShowsTheTextWithoutIcon()
    {
        // The ampersand, which Qt can take for a shortcut marker, and the carriage return must
        // both come back unchanged in the reported text.
        const QString text = QStringLiteral("Имя, Вы & Ко\rВаша оценка - 5");
        const auto box = runAndCloseBox([&] { dialogs::showMessage(text); });
        QVERIFY(box.has_value());
        QVERIFY(!box->isErrorBox);
        QCOMPARE(box->title, dialogs::applicationTitle());
        QCOMPARE(box->text, text);
    }

    // However much text, the box fits the screen's free area with its button on it.
    void messageBoxStaysOnTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("many line breaks") << QString(300, u'\r') + QStringLiteral("end");
        // Six characters repeated 1700 times make 10,200, with spaces where lines can wrap. The
        // next row has no such place at all.
        QTest::newRow("10,000 characters of words") << QStringLiteral("слово ").repeated(1700);
        QTest::newRow("one 10,000-character word") << QString(10000, u'ж');
    }

    void messageBoxStaysOnTheScreen()
    {
        QFETCH(QString, text);
        // The three rectangles stay empty unless the callback finds the box and its button, which
        // the isEmpty() checks below rely on.
        QRect box;
        QRect button;
        QRect area;
        // Queued before showMessage, which blocks; the callback then runs inside the box's own
        // event loop.
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            area = dialog->screen()->availableGeometry();
            // frameGeometry() includes the title bar and borders, so the whole window has to fit,
            // not just its contents.
            box = dialog->frameGeometry();
            const auto *ok = dialog->findChild<QPushButton *>();
            // A child's position is relative to its parent, so it is mapped to global coordinates
            // to be comparable with the screen area.
            if (ok)
                button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            // Closing the box ends its event loop and lets showMessage return to the checks below.
            dialog->close();
        });
        dialogs::showMessage(text);
        QVERIFY(!area.isEmpty());
        QVERIFY2(area.contains(box), qPrintable(QStringLiteral("box %1x%2 at %3,%4")
                                                    .arg(box.width())
                                                    .arg(box.height())
                                                    .arg(box.x())
                                                    .arg(box.y())));
        QVERIFY(!button.isEmpty());
        QVERIFY(area.contains(button));
    }

    void messageBoxClosesWithEnterAndEscape_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }

    void messageBoxClosesWithEnterAndEscape()
    {
        QFETCH(int, key);
        bool closedByKey = false;
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            QVERIFY(box);
            auto *ok = box->findChild<QPushButton *>();
            QVERIFY(ok);
            QCOMPARE(ok->text(), QStringLiteral("OK"));
            QCOMPARE(box->findChildren<QPushButton *>().size(), 1);
            // The key goes to the box rather than to the button, so the window itself has to react
            // to it.
            QTest::keyClick(box, Qt::Key(key));
            // keyClick delivers the event before it returns, so visibility can be read straight
            // away.
            closedByKey = !box->isVisible();
            if (!closedByKey)
                box->close(); // never leave the test hanging
        });
        dialogs::showMessage(QStringLiteral("x"));
        QVERIFY(closedByKey);
    }
};

// The macro creates the QApplication that the boxes need. The moc include after it is required
// because a Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestErrors)
#include "tst_errors.moc"
