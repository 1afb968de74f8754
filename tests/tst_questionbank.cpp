// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CheckRun.h"
#include "FileSizeLimit.h"
#include "QuestionValues.h"
#include "TestFolder.h"
#include "Unprivileged.h"
#include "questions/BankReading.h"
#include "questions/BankWriting.h"
#include "questions/KeyFit.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using questions::Question;
using scoring::Course;

// Tests how question banks are opened, laid out, encoded and saved, using the sample banks,
// generated bytes and questions built here. The usual path is openBank for a QuestionFile, fitKey
// for a Layout that agrees with a course's key, laidOut to apply it, bankBytes to encode the
// result and writeBank to put it on disk. Failures travel inside io::Result or io::Status, so ok()
// is asked before value() or failure(). Tests that write files do so in a TestFolder of their own,
// and so do not depend on one another. The metatype declarations let Course and TextEncoding stand
// in test columns.
Q_DECLARE_METATYPE(Course)
Q_DECLARE_METATYPE(io::TextEncoding)

namespace {

// A file that cannot be opened gives the same empty array as an empty file. The one comparison
// made with it expects a bank of 20 questions, so a missing sample still fails there.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Windows-1251 is not one of the encodings QStringConverter lists by value, so it is asked for by
// name. The encoder is new for each call, and no state passes from one text to the next.
QByteArray win1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// Questions a teacher writes, in either encoding's reach, with what Windows-1251 holds
// beyond Russian letters.
QList<Question> teachersQuestions(int count, bool beyondWin1251)
{
    QList<Question> set;
    // The right option runs 1, 2, 0, 1, 2, 0 and so on, with no regard to a course's key; agreeing
    // with the key is left to fitKey. The tab in the question and the spaces around the second
    // option must survive a save, so a reader or writer that trims text fails the round trip.
    for (int i = 1; i <= count; ++i)
        set.append(question(QStringLiteral("Вопрос №%1: «ёлка» — это\tчто?").arg(i),
                            {QStringLiteral("дерево %1").arg(i), u"  с пробелами  "_qs,
                             beyondWin1251 ? u"π ≈ 3,14 ✓"_qs : u"все ответы верны"_qs},
                            i % 3));
    return set;
}

} // namespace

// Qt Test runs each private slot as a test, in the order declared. A slot ending in _data is no
// test: it fills the rows for its namesake, which runs once per row. A failed QVERIFY or QCOMPARE
// returns from its slot, so later lines may rely on what earlier ones checked.
class TestQuestionBank : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void samplesOpenWithTheirKeys_data()
    {
        // QFETCH finds a column by the name of the variable it declares, so the names and types
        // here must match those in the test slot.
        QTest::addColumn<QString>("name");
        QTest::addColumn<Course>("course");
        QTest::newRow("first course") << u"Quest.bse"_qs << Course::First;
        QTest::newRow("second course") << u"Quest2.bse"_qs << Course::Second;
    }

    // The sample banks open with every block's key marked, lay out as they stand, and save
    // back byte for byte.
    void samplesOpenWithTheirKeys()
    {
        QFETCH(QString, name);
        QFETCH(Course, course);
        const QString path = QStringLiteral(KURSTEST_BANKS "/") + name;
        // The course is told from a full path, so the folder in front of the file name must not
        // matter.
        QCOMPARE(questions::courseOfBankName(path), course);
        const io::Result<questions::QuestionFile> read = questions::openBank(path, course);
        QVERIFY(read.ok());
        const questions::QuestionFile &file = read.value();
        QCOMPARE(file.format, questions::Format::Bank);
        QCOMPARE(file.encoding, io::TextEncoding::Windows1251);
        QCOMPARE(file.findings, QList<questions::Finding>{});
        QCOMPARE(file.questions.size(), 20);
        for (int k = 1; k <= 20; ++k) {
            // correctOption counts questions from 1 and the list counts from 0, hence k and k - 1.
            // Its answer is cast to int to match right, where 0, 1 and 2 stand for А, Б and В. It
            // is dereferenced unchecked, so the key must answer for each k from 1 to 20.
            QCOMPARE(file.questions[k - 1].right,
                     std::optional<int>(static_cast<int>(*scoring::correctOption(course, k))));
            QCOMPARE(file.lines[k - 1], 4 * k - 3);
        }
        // The right options were just read by this same key, so fitting has nothing to move and
        // laidOut must return the questions in the order they came.
        const auto fitted = questions::fitKey(file.questions, course);
        QVERIFY(std::holds_alternative<questions::Layout>(fitted));
        const QList<Question> bank =
            questions::laidOut(file.questions, std::get<questions::Layout>(fitted));
        QCOMPARE(bank, file.questions);
        const io::Result<QByteArray> bytes =
            questions::bankBytes(bank, io::TextEncoding::Windows1251);
        QVERIFY(bytes.ok());
        QCOMPARE(bytes.value(), fileBytes(path));
    }

    void openRefuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("words");
        // One byte over 16 * 1024 * 1024 = 16777216. The bytes are plain letters, so no control
        // character can be the reason for the refusal.
        QTest::newRow("larger than 16 MB") << QByteArray(16 * 1024 * 1024 + 1, 'x')
                                           << u"larger than 16 MB: the program refuses it"_qs;
        QTest::newRow("51 blocks")
            << makeBank(51) << u"more than 50 blocks: the program refuses this bank"_qs;
        QTest::newRow("empty") << QByteArray() << u"no question blocks"_qs;
        QTest::newRow("a NUL byte")
            << QByteArray("Q\r\nA) \0\r\n", 9) << u"not a text file: a NUL byte on line 2"_qs;
        // The bytes C0, C1 and C2 are А, Б and В in Windows-1251. Followed by a bracket they are
        // not valid UTF-8, so the control character must be found in a file read as Windows-1251.
        QTest::newRow("a control character")
            << QByteArray("Q\r\n\xC0) 1\r\n\xC1) \x07\r\n\xC2) 3\r\n")
            << u"not a text file: control character U+0007 on line 3"_qs;
    }

    void openRefuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, words);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(u"Quest.bse"_qs, bytes));
        const io::Result<questions::QuestionFile> read =
            questions::openBank(folder.path(u"Quest.bse"_qs), Course::First);
        QVERIFY(!read.ok());
        QCOMPARE(read.failure().words, words);
    }

    // A line without its letter keeps its text, and is said to get the letter on saving.
    void optionsWithoutTheirLetters()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        const QByteArray bytes = makeBank(22) + win1251(u"Вопрос\r\nA) латинская\r\nБ 8\r\n"_qs +
                                                        u"В)без пробела\r\n"_qs);
        QVERIFY(folder.write(u"Quest2.bse"_qs, bytes));
        const io::Result<questions::QuestionFile> read =
            questions::openBank(folder.path(u"Quest2.bse"_qs), Course::Second);
        QVERIFY(read.ok());
        const questions::QuestionFile &file = read.value();
        QCOMPARE(file.questions.size(), 23);
        QCOMPARE(file.questions[19].right, std::optional<int>(2)); // the second key's 20th: В
        // Blocks after the 20th have no right answer that any key tells.
        QCOMPARE(file.questions[20].right, std::nullopt);
        // A letter with its bracket is cut off even when it is Latin or has no space after it. "Б
        // 8" has no bracket, so the Б may belong to the answer and the whole line is kept as text.
        QCOMPARE(file.questions[22].options,
                 (std::array<QString, 3>{u"латинская"_qs, u"Б 8"_qs, u"без пробела"_qs}));
        QCOMPARE(file.questions[0].options[0], u"Q1 line2"_qs); // not a Cyrillic "А)"
        QCOMPARE(file.findings.last(),
                 questions::warning(91, u"option does not start with \"Б)\": the line is kept "
                                        u"whole, and written back after \"Б) \""_qs));
        QVERIFY(file.findings.contains(questions::warning(
            90, u"option starts with a Latin \"A)\", not the Cyrillic \"А)\": it is written "
                u"back with \"А)\""_qs)));
        const io::Result<QByteArray> saved =
            questions::bankBytes(file.questions, io::TextEncoding::Windows1251);
        QVERIFY(saved.ok());
        // The reader kept "Б 8" whole, so the writer's own "Б) " in front of it gives "Б) Б 8".
        // The first option now begins with the Cyrillic А, byte C0, where the file had the Latin
        // A, byte 41.
        QVERIFY(saved.value().endsWith(
            win1251(u"Вопрос\r\nА) латинская\r\nБ) Б 8\r\nВ) без пробела\r\n"_qs)));
    }

    void roundTrip_data()
    {
        QTest::addColumn<io::TextEncoding>("encoding");
        QTest::addColumn<QList<Question>>("set");
        // The sets lie on each side of the 20 questions a key covers: 25 runs past it, 20 fills it
        // and 7 falls short.
        QTest::newRow("Windows-1251, 25 questions")
            << io::TextEncoding::Windows1251 << teachersQuestions(25, false);
        QTest::newRow("UTF-8, beyond Windows-1251")
            << io::TextEncoding::Utf8 << teachersQuestions(20, true);
        // Each character here also exists in Windows-1251, so the file must be known as UTF-8 by
        // its bytes, not by a character the other encoding lacks.
        QTest::newRow("UTF-8, 7 questions")
            << io::TextEncoding::Utf8 << teachersQuestions(7, false);
    }

    // Laid out, saved and opened again: the same questions with the same right options, in a
    // bank that kurstest-check passes.
    void roundTrip()
    {
        QFETCH(io::TextEncoding, encoding);
        QFETCH(QList<Question>, set);
        TestFolder folder;
        QVERIFY(folder.isValid());
        const auto fitted = questions::fitKey(set, Course::First);
        // fitKey returns a variant that need not hold a Layout, and std::get throws when it does
        // not. The check turns that into an ordinary test failure.
        QVERIFY(std::holds_alternative<questions::Layout>(fitted));
        const QList<Question> bank = questions::laidOut(set, std::get<questions::Layout>(fitted));
        const io::Result<QByteArray> bytes = questions::bankBytes(bank, encoding);
        QVERIFY(bytes.ok());
        const QString path = folder.path(u"Quest.bse"_qs);
        QVERIFY(questions::writeBank(path, bytes.value()).ok());
        const io::Result<questions::QuestionFile> read = questions::openBank(path, Course::First);
        QVERIFY(read.ok());
        QCOMPARE(read.value().encoding, encoding);
        // The file is compared with the laid-out bank, not with set, because fitting may change
        // the order. A bank does not store right answers: they follow from the key and the order.
        // With 25 questions, those at indexes 20 to 24 therefore come back with none; with 20 or 7
        // the loop does nothing.
        QList<Question> expected = bank;
        for (int k = 20; k < expected.size(); ++k)
            expected[k].right.reset(); // past the key, as a bank tells
        QCOMPARE(read.value().questions, expected);
        const CheckRun check = runCheck(path);
        // Statuses 0 and 1 both count as a pass. With another status the checker's output becomes
        // the failure message.
        QVERIFY2(check.status == 0 || check.status == 1, qPrintable(check.out));
    }

    void unwritable_data()
    {
        QTest::addColumn<Question>("bad");
        QTest::addColumn<io::TextEncoding>("encoding");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a character Windows-1251 lacks")
            << question(u"q"_qs, {u"a"_qs, u"b ✓"_qs, u"c"_qs}, 0) << io::TextEncoding::Windows1251
            << u"\"✓\" in option 2 has no Windows-1251 code"_qs;
        // A zero-width space would show as nothing between the quotes, so the reason gives its
        // code, where the row above shows the character itself.
        QTest::newRow("an invisible character Windows-1251 lacks")
            << question(u"q\u200Bq"_qs, {u"a"_qs, u"b"_qs, u"c"_qs}, 0)
            << io::TextEncoding::Windows1251
            << u"\"U+200B\" in the question has no Windows-1251 code"_qs;
        // A bank is read by counting lines, four to a block, so a break inside a question would
        // shift each line after it. The row uses UTF-8 to show that the rule does not depend on
        // the encoding.
        QTest::newRow("a line break")
            << question(u"two\nlines"_qs, {u"a"_qs, u"b"_qs, u"c"_qs}, 0) << io::TextEncoding::Utf8
            << u"a line break in the question: a bank line holds no line break"_qs;
        // Options are counted from 1 in the reasons, so options[2] is called option 3.
        QTest::newRow("a control character")
            << question(u"q"_qs, {u"a"_qs, u"b"_qs, u"c\u001A"_qs}, 0) << io::TextEncoding::Utf8
            << u"control character U+001A in option 3"_qs;
        // A space and a tab count as no text, so testing for an empty string would not be enough.
        QTest::newRow("no question text")
            << question(u" \t"_qs, {u"a"_qs, u"b"_qs, u"c"_qs}, 0) << io::TextEncoding::Utf8
            << u"no question text: the program would show an empty line"_qs;
    }

    // A question that cannot be written is named before anything is, and nothing is.
    void unwritable()
    {
        QFETCH(Question, bad);
        QFETCH(io::TextEncoding, encoding);
        QFETCH(QString, reason);
        QList<Question> set = teachersQuestions(5, false);
        // The bad question stands between good ones, so the single expected entry also shows that
        // its neighbours are not blamed. Unwritable holds the index, 2, while the message from
        // bankBytes counts from 1 and says "question 3".
        set.insert(2, bad);
        const QList<questions::Unwritable> expected = {{2, reason}};
        QCOMPARE(questions::unwritable(set, encoding), expected);
        // bankBytes makes the same check itself, so a caller that did not ask unwritable() first
        // still gets no bytes to write.
        const io::Result<QByteArray> bytes = questions::bankBytes(set, encoding);
        QVERIFY(!bytes.ok());
        QCOMPARE(bytes.failure().words, u"question 3: "_qs + reason);
    }

    void pastFiftyIsUnwritable()
    {
        // Of 52 questions, indexes 0 to 49 are within the limit, and 50 and 51 are each named. The
        // reason speaks of place alone, since the questions themselves can be written.
        const QList<questions::Unwritable> found =
            questions::unwritable(teachersQuestions(52, false), io::TextEncoding::Windows1251);
        QCOMPARE(found, (QList<questions::Unwritable>{
                            {50, u"past the 50 questions the program reads"_qs},
                            {51, u"past the 50 questions the program reads"_qs}}));
    }

    // Each save keeps what the bank held before beside it, and leaves nothing else.
    void backups()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        const QString path = folder.path(u"Quest.bse"_qs);
        // There is no old bank yet, so this save makes no backup. Listing the folder also shows
        // that no temporary file stays behind.
        QVERIFY(questions::writeBank(path, makeBank(1)).ok());
        QCOMPARE(folder.entries(), QStringList{u"Quest.bse"_qs});
        QVERIFY(questions::writeBank(path, makeBank(2)).ok());
        QVERIFY(questions::writeBank(path, makeBank(3)).ok());
        QCOMPARE(folder.entries(), (QStringList{u"Quest.bse"_qs, u"Quest.bse.bak"_qs}));
        QCOMPARE(folder.read(u"Quest.bse"_qs), makeBank(3));
        // One older bank is kept, not a history: the third save puts bank 2 in the backup, and
        // bank 1 is gone.
        QCOMPARE(folder.read(u"Quest.bse.bak"_qs), makeBank(2));
        // The ending is added to the whole name, which gives Quest.bse.bak and not Quest.bak.
        QCOMPARE(questions::backupName(path), path + u".bak"_qs);
    }

    // A folder that cannot be written keeps the bank and its backup as they were.
    void readOnlyFolder()
    {
        // Permission bits do not hold back root, so this is asked before anything is set up. When
        // it returns true, nothing is left to do in this call.
        if (ranUnprivileged())
            return;
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(u"Quest.bse"_qs, makeBank(2)));
        QVERIFY(folder.write(u"Quest.bse.bak"_qs, makeBank(1)));
        const QString dir = QFileInfo(folder.path(u"Quest.bse"_qs)).path();
        // Without the write bit no name in the folder can be made, renamed or removed. The execute
        // bit stays, as without it the files inside could not be reached at all.
        QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
        const io::Status saved = questions::writeBank(folder.path(u"Quest.bse"_qs), makeBank(3));
        // The write bit comes back before the first check on the save: a failed check returns at
        // once, and the files in a read-only folder could not then be removed.
        QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(!saved.ok());
        // The backup comes before the bank, so it is the backup that fails, and the message says
        // what that means for the bank.
        QCOMPARE(saved.failure().words,
                 u"cannot keep the old bank as Quest.bse.bak, so Quest.bse was not replaced: "
                 u"cannot write Quest.bse.bak: File access denied"_qs);
        QCOMPARE(folder.read(u"Quest.bse"_qs), makeBank(2));
        QCOMPARE(folder.read(u"Quest.bse.bak"_qs), makeBank(1));
        QCOMPARE(folder.entries(), (QStringList{u"Quest.bse"_qs, u"Quest.bse.bak"_qs}));
    }

    // A disk that fills after the backup is written: the bank stays, and the older backup
    // is put back.
    void diskFullAfterTheBackup()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        const QByteArray old = makeBank(2);
        const QByteArray older = makeBank(1);
        QVERIFY(folder.write(u"Quest.bse"_qs, old));
        QVERIFY(folder.write(u"Quest.bse.bak"_qs, older));
        const QByteArray bigger = makeBank(40);
        io::Status status;
        {
            // The limit is ten bytes above the old bank's size. The backup, a copy of that bank,
            // still fits, and the new bank of 40 blocks does not, so the failure falls between the
            // two steps. The inner block ends the limit's life before the checks, and status is
            // declared outside it to outlast it.
            const FileSizeLimit full(static_cast<rlim_t>(old.size() + 10));
            QVERIFY(full.isSet());
            status = questions::writeBank(folder.path(u"Quest.bse"_qs), bigger);
        }
        QVERIFY(!status.ok());
        QCOMPARE(status.failure().words, u"cannot write Quest.bse: Disk full"_qs);
        QCOMPARE(folder.read(u"Quest.bse"_qs), old);
        // By the time the save failed, the backup already held the bank of two blocks. Finding one
        // block here shows that the older backup was put back.
        QCOMPARE(folder.read(u"Quest.bse.bak"_qs), older);
        QCOMPARE(folder.entries(), (QStringList{u"Quest.bse"_qs, u"Quest.bse.bak"_qs}));
    }

    // Anything at the bank's name that is not a regular file is refused with a reason of its own,
    // not with the error of a failed write.
    void notOverAFolder()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path(QString())).mkdir(u"Quest.bse"_qs));
        const io::Status status = questions::writeBank(folder.path(u"Quest.bse"_qs), makeBank(1));
        QVERIFY(!status.ok());
        QCOMPARE(status.failure().words, u"Quest.bse is not a regular file: not replaced"_qs);
    }

    // A student in a shared class folder may put a link at the bank's name, or at its
    // backup's, pointing at a file of the teacher's. A save never writes through it, nor
    // copies what it points at next to the bank.
    void savingNeverGoesThroughALink_data()
    {
        QTest::addColumn<QString>("linked");
        QTest::addColumn<bool>("saved");
        // The two places differ in outcome: a link at the bank's name stops the save, while a link
        // at the backup's name gives way to the new backup and the save succeeds.
        QTest::newRow("the bank") << u"Quest.bse"_qs << false;
        QTest::newRow("its backup") << u"Quest.bse.bak"_qs << true;
    }

    void savingNeverGoesThroughALink()
    {
        QFETCH(QString, linked);
        QFETCH(bool, saved);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QTemporaryDir teachers;
        const QString secret = QDir(teachers.path()).filePath(u"secret"_qs);
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("the teacher's own\r\n") > 0);
        file.close();
        // With the link at the backup's name there must be a real bank to back up. With the link
        // at the bank's name, that name must stay free, because QFile::link does not replace a
        // file.
        if (linked != u"Quest.bse"_qs)
            QVERIFY(folder.write(u"Quest.bse"_qs, makeBank(1)));
        QVERIFY(QFile::link(secret, folder.path(linked)));

        const io::Status status = questions::writeBank(folder.path(u"Quest.bse"_qs), makeBank(2));
        QCOMPARE(status.ok(), saved);
        // The file was closed after writing, so its text is on disk and the same object can open
        // it again. This holds for both rows, whether or not the save succeeded.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the teacher's own\r\n"));
        if (!saved) {
            QCOMPARE(status.failure().words,
                     u"Quest.bse is a link, which is never written through: not replaced"_qs);
            // A backup here would be a copy of the teacher's file in the shared folder, so the
            // refusal has to come before the backup is made.
            QCOMPARE(folder.entries(), QStringList{u"Quest.bse"_qs});
            QVERIFY(QFileInfo(folder.path(u"Quest.bse"_qs)).isSymLink());
            return;
        }
        QCOMPARE(folder.read(u"Quest.bse"_qs), makeBank(2));
        // The backup is now a file of its own holding the old bank: the link was replaced, not
        // followed.
        QVERIFY(!QFileInfo(folder.path(u"Quest.bse.bak"_qs)).isSymLink());
        QCOMPARE(folder.read(u"Quest.bse.bak"_qs), makeBank(1));
    }

    // A window lays out and saves at a teacher's click: both must be quick.
    void fiftyAreQuickToSave()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        // An old bank is put in place so that the time includes making a backup.
        QVERIFY(folder.write(u"Quest.bse"_qs, makeBank(50)));
        const QList<Question> set = teachersQuestions(50, false);
        QElapsedTimer timer;
        timer.start();
        const auto fitted = questions::fitKey(set, Course::Second);
        QVERIFY(std::holds_alternative<questions::Layout>(fitted));
        const io::Result<QByteArray> bytes =
            questions::bankBytes(questions::laidOut(set, std::get<questions::Layout>(fitted)),
                                 io::TextEncoding::Windows1251);
        QVERIFY(bytes.ok());
        QVERIFY(questions::writeBank(folder.path(u"Quest.bse"_qs), bytes.value()).ok());
        // The time is reported and not compared with a limit, so a slow machine does not fail the
        // test. Nanoseconds divided by 1e6 give milliseconds: 2500000 becomes 2.5.
        qInfo("fitting, encoding and saving 50 questions with a backup: %.1f ms",
              double(timer.nsecsElapsed()) / 1e6);
    }
};

// The guiless main makes a QCoreApplication, so the tests need no display. The moc file is
// included after the class because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestQuestionBank)
#include "tst_questionbank.moc"
