// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CommandLine.h"

#include "cli/Console.h"
#include "cli/Options.h"
#include "io/Win1251.h"
#include "questions/Aiken.h"
#include "questions/BankReading.h"
#include "questions/BankWriting.h"
#include "questions/Gift.h"
#include "questions/Import.h"
#include "questions/KeyFit.h"

#include <QFileInfo>

#include <optional>

namespace editor {

namespace {

using questions::Finding;

// Turns the program's arguments into one of two jobs: laying a question file out for a course's
// key, or exporting a bank as Aiken or GIFT. runCommandLine() parses the arguments, checks how the
// options combine and hands the two operands to fit() or exportBank(). Both read their input,
// report through one Printer and return its status, so the exit status is the gravest thing
// printed on the way. Each stops at the first step that fails, and the output file is the last
// thing it makes. windowedStart() decides apart from this whether a window opens instead.
const QString fitOption = QStringLiteral("--fit");
const QString exportOption = QStringLiteral("--export");
const QString courseOption = QStringLiteral("--course");
const QString utf8Flag = QStringLiteral("--utf8");

QString usageLine()
{
    return QStringLiteral("Usage: kurstest-editor --fit first|second [--utf8] IN OUT\n"
                          "       kurstest-editor --export aiken|gift [--course first|second] "
                          "BANK OUT");
}

QString helpText()
{
    return usageLine() + u'\n' +
           QStringLiteral(
               "Lays a teacher's questions out so that a course's built-in key scores them, and\n"
               "writes banks for Moodle.\n"
               "\n"
               "  --fit COURSE     read the questions in IN, each with its right option marked,\n"
               "                   and write the bank OUT for the key of COURSE (first or\n"
               "                   second): positions 1 to 20 each get a question whose right\n"
               "                   option is moved to the key's letter; the questions after the\n"
               "                   20th are never scored. An OUT that exists is kept as OUT.bak.\n"
               "  --utf8           write OUT in UTF-8 rather than Windows-1251\n"
               "  --export FORMAT  write the bank BANK to OUT as FORMAT, aiken or gift, for\n"
               "                   Moodle's question import\n"
               "  --course COURSE  the course whose key holds BANK's right answers; by default\n"
               "                   the one that reads BANK's name: Quest.bse the first,\n"
               "                   Quest2.bse the second\n"
               "  --help           show this help\n"
               "  --version        show the version\n"
               "\n"
               "IN is told by its content: a kurstest bank (its right options from COURSE's\n"
               "key), Aiken, GIFT (its multiple-choice questions), or marked text: a question\n"
               "on a line, its three options on a line each, the right one starting with + or\n"
               "*, and a blank line after each question.\n"
               "\n"
               "Exit status: 0 when all is clean, 1 when there are only warnings, 2 when there\n"
               "is an error (then nothing is written) or the command line is wrong.\n");
}

// The comparison minds case, so "First" names no course. Nothing means a wrong command line where
// a course was given, and "go by the bank's name" where --course is absent.
std::optional<scoring::Course> courseNamed(const QString &name)
{
    if (name == u"first")
        return scoring::Course::First;
    if (name == u"second")
        return scoring::Course::Second;
    return std::nullopt;
}

QString courseWords(scoring::Course course)
{
    return course == scoring::Course::First ? QStringLiteral("first") : QStringLiteral("second");
}

QString encodingName(io::TextEncoding encoding)
{
    return encoding == io::TextEncoding::Utf8 ? QStringLiteral("UTF-8")
                                              : QStringLiteral("Windows-1251");
}

// Only 1 takes the singular: 0 gives "0 questions", 21 gives "21 questions".
QString count(qsizetype n, const QString &one, const QString &many)
{
    return QString::number(n) + u' ' + (n == 1 ? one : many);
}

// Prints findings and says what they add up to.
class Printer
{
public:
    explicit Printer(std::FILE *out) : m_out(out) {}

    void line(const QString &text) { cli::write(m_out, text + u'\n'); }

    // The two flags only go from false to true, so status() remembers an error however many
    // warnings are printed after it.
    void findings(const QString &fileName, const QList<Finding> &findings)
    {
        for (const Finding &finding : findings) {
            line(questions::formatFinding(fileName, finding));
            (finding.error ? m_errors : m_warnings) = true;
        }
    }

    void error(const QString &fileName, const QString &message)
    {
        findings(fileName, {questions::error(0, message)});
    }

    bool errors() const { return m_errors; }
    // An error outweighs warnings: two warnings and one error give 2, two warnings alone give 1.
    int status() const { return m_errors ? Errors : m_warnings ? Warnings : Clean; }

private:
    std::FILE *m_out;
    bool m_errors = false;
    bool m_warnings = false;
};

// Reads, checks, lays out, encodes and writes, in that order. `print` collects the outcome, and
// each early return comes after an error was printed, so it gives 2.
int fit(scoring::Course course, io::TextEncoding encoding, const QString &in, const QString &out,
        Printer &print)
{
    const io::Result<questions::QuestionFile> read = questions::readQuestionFile(in, course);
    if (!read.ok()) {
        print.error(in, read.failure().words);
        return print.status();
    }
    const questions::QuestionFile &file = read.value();
    print.line(QStringLiteral("%1: read as %2, %3")
                   .arg(in, questions::formatName(file.format),
                        count(file.questions.size(), QStringLiteral("question"),
                              QStringLiteral("questions"))));
    print.findings(in, file.findings);
    // Asked of the questions as read, before they are laid out, so that each problem can be tied
    // to its line in IN.
    for (const questions::Unwritable &problem : questions::unwritable(file.questions, encoding))
        print.findings(in, {questions::error(file.lines.value(problem.question), problem.reason)});
    if (file.questions.isEmpty())
        print.error(in, QStringLiteral("no question to lay out"));
    // What reading found, what the encoding cannot hold and an empty file are all printed before
    // this one stop, so a single run shows them together. Warnings do not stop the work.
    if (print.errors()) {
        print.error(out, QStringLiteral("not written: correct the errors first"));
        return print.status();
    }

    // Holds either a layout or the conflict that rules one out. The conflict returns below, so the
    // later std::get for the layout cannot throw.
    const std::variant<questions::Layout, questions::Conflict> fitted =
        questions::fitKey(file.questions, course);
    if (const auto *conflict = std::get_if<questions::Conflict>(&fitted)) {
        print.findings(in, questions::describe(*conflict, file.questions, course, file.lines));
        print.error(out, QStringLiteral("not written: no layout fits the key"));
        return print.status();
    }
    const questions::Layout &layout = std::get<questions::Layout>(fitted);
    // The whole bank is made in memory first: if that fails, OUT has not been touched yet.
    const io::Result<QByteArray> bytes =
        questions::bankBytes(questions::laidOut(file.questions, layout), encoding);
    if (!bytes.ok()) {
        print.error(out, bytes.failure().words);
        return print.status();
    }
    // Has to be asked before writing: afterwards OUT exists in any case, and the summary would
    // speak of a backup even for a new file.
    const bool replacing = QFileInfo::exists(out);
    if (const io::Status written = questions::writeBank(out, bytes.value()); !written.ok()) {
        print.error(out, written.failure().words);
        return print.status();
    }
    // Printed only once the bank is written. They can turn the status into 1 although OUT is there
    // and complete.
    print.findings(in, questions::warnings(layout, file.lines));
    QString summary = QStringLiteral("%1: written in %2, %3, %4 scored by the %5 course's key")
                          .arg(out, encodingName(encoding),
                               count(layout.placements.size(), QStringLiteral("question"),
                                     QStringLiteral("questions")))
                          .arg(layout.scored)
                          .arg(courseWords(course));
    if (replacing)
        summary += QStringLiteral("; what it held is kept in %1").arg(questions::backupName(out));
    print.line(summary);
    return print.status();
}

// A course given on the command line outranks the bank's name: Quest.bse with --course second is
// read by the second course's key.
int exportBank(const QString &format, std::optional<scoring::Course> course, const QString &bank,
               const QString &out, Printer &print)
{
    if (!course)
        course = questions::courseOfBankName(bank);
    if (!course) {
        print.error(bank, QStringLiteral("the course is not told by the name: kurstest reads "
                                         "the first course's bank from Quest.bse and the "
                                         "second's from Quest2.bse; give --course first or "
                                         "second"));
        return print.status();
    }
    const io::Result<questions::QuestionFile> read = questions::openBank(bank, *course);
    if (!read.ok()) {
        print.error(bank, read.failure().words);
        return print.status();
    }
    const questions::QuestionFile &file = read.value();
    print.findings(bank, file.findings);
    qsizetype exported = 0;
    // The loop only counts and warns; the writers below get the whole list. With 25 questions of
    // which the first 20 have a right answer it counts 20, warns five times, and the status
    // becomes 1.
    for (qsizetype i = 0; i < file.questions.size(); ++i) {
        if (file.questions[i].right)
            ++exported;
        else
            print.findings(bank, {questions::warning(file.lines[i],
                                                     QStringLiteral("after position %1: no key "
                                                                    "tells its right answer, so "
                                                                    "it is not exported")
                                                         .arg(scoring::KeyedPositions))});
    }
    // Whatever is not "aiken" is written as GIFT here, so the caller must let no third format
    // through; runCommandLine() refuses one.
    const bool aiken = format == u"aiken";
    const QByteArray bytes =
        aiken ? questions::aikenText(file.questions) : questions::giftText(file.questions);
    if (const io::Status written = questions::writeWhole(out, bytes); !written.ok()) {
        print.error(out, written.failure().words);
        return print.status();
    }
    // All four values go into one arg() call, so a file name that holds a percent sign and a digit
    // is not taken for a place to fill.
    print.line(QStringLiteral("%1: written as %2, %3 with the %4 course's right answers")
                   .arg(out, aiken ? QStringLiteral("Aiken") : QStringLiteral("GIFT"),
                        count(exported, QStringLiteral("question"), QStringLiteral("questions")),
                        courseWords(*course)));
    return print.status();
}

} // namespace

// An empty string inside the optional still opens the window; only an empty optional means a
// command line. Two names without an option, "a b", also give nothing, and runCommandLine() then
// answers them with the usage.
std::optional<QString> windowedStart(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return QString();
    if (arguments.size() == 1 && !arguments.first().startsWith(u'-'))
        return arguments.first();
    return std::nullopt;
}

int runCommandLine(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    // The first list names the options that take a value, the last one the flags that take none.
    const cli::Grammar grammar{{fitOption, exportOption, courseOption}, true, {utf8Flag}};
    cli::Parsed line = cli::parse(grammar, arguments);
    // An option that was not given yields an empty value here, so its presence is asked with
    // contains() and not judged by the value.
    const QString course = line.values.value(fitOption);
    const QString format = line.values.value(exportOption);
    const bool utf8 = line.flags.contains(utf8Flag);
    // Only a line that is to run is checked; another action keeps its answer. There must be two
    // operands and just one of --fit and --export. --course goes only with --export, --utf8 only
    // with --fit. So "--fit first --export gift a b" fails both halves, and "--fit first --course
    // first a b" fails the first.
    if (line.action == cli::Action::Run) {
        const bool fitting = line.values.contains(fitOption);
        const bool exporting = line.values.contains(exportOption);
        const bool right =
            line.operands.size() == 2 &&
            ((fitting && !exporting && courseNamed(course) &&
              !line.values.contains(courseOption)) ||
             (exporting && !fitting && !utf8 && (format == u"aiken" || format == u"gift") &&
              (!line.values.contains(courseOption) ||
               courseNamed(line.values.value(courseOption)))));
        if (!right)
            line.action = cli::Action::Usage;
    }
    // What text alone can answer ends here. The answer's own error flag picks the stream, and its
    // status becomes the exit status.
    if (const std::optional<cli::Answer> answer = cli::answer(
            line.action, {QStringLiteral("kurstest-editor"), usageLine(), helpText()})) {
        cli::write(answer->error ? err : out, answer->text);
        return answer->status;
    }
    // Banks are read and written through the system's converter: without it every line
    // would read as empty, and none could be written.
    if (!io::win1251Available()) {
        cli::write(err, QStringLiteral("kurstest-editor: this system cannot convert "
                                       "Windows-1251 text\n"));
        return Errors;
    }
    Printer print(out);
    // Both indexes, and the dereferenced course for fit(), rest on the check above: it let through
    // only two operands and, with --fit, a known course name.
    const QString &first = line.operands[0];
    const QString &second = line.operands[1];
    if (line.values.contains(fitOption))
        return fit(*courseNamed(course),
                   utf8 ? io::TextEncoding::Utf8 : io::TextEncoding::Windows1251, first, second,
                   print);
    // Without --course the value names no course, so exportBank() gets an empty optional and asks
    // the bank's name.
    return exportBank(format, courseNamed(line.values.value(courseOption)), first, second, print);
}

} // namespace editor
