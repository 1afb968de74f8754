// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Unit1.h"

#include "bank/QuestionBank.h"
#include "dialogs/Dialogs.h"
#include "io/TextEncoding.h"
#include "results/Post.h"
#include "scoring/Scoring.h"
#include "system/Clock.h"
#include "system/Countdown.h"
#include "system/Timer.h"
#include "typeset/Fonts.h"
#include "widgets/Accessibility.h"
#include "widgets/Announcer.h"
#include "widgets/FocusRules.h"
#include "widgets/HeldKeys.h"
#include "widgets/Icon.h"
#include "widgets/Label.h"
#include "widgets/Panel.h"
#include "widgets/Picture.h"
#include "widgets/PressGuard.h"
#include "widgets/QuestionBand.h"
#include "widgets/Resources.h"
#include "widgets/RulesFont.h"
#include "widgets/ScreenFit.h"
#include "widgets/SingleLine.h"
#include "widgets/SystemColors.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <exception>

using widgets::Label;
using widgets::Panel;

namespace {

constexpr int clientWidth = 689;
constexpr int clientHeight = 393;

template <class Control> Control *place(Control *control, int left, int top, int width, int height)
{
    control->setGeometry(left, top, width, height);
    return control;
}

Label *makeLabel(QWidget *parent, const QRect &rect, const QFont &font, const QColor &background,
                 Label::Align align, bool wordWrap, const QString &caption = {})
{
    auto *label = new Label(parent);
    label->setGeometry(rect);
    label->setFont(font);
    label->setBackground(background);
    label->setAlignment(align);
    label->setWordWrap(wordWrap);
    label->setCaption(caption);
    return label;
}

// A line edit lays its empty text out in the application's font before it takes its own.
// Lent the parent's font for that moment, the application does not load the desktop's font
// at start for this alone (some 200 KiB and a millisecond); it has its own back at once, so
// the boxes still show it.
QLineEdit *makeLineEdit(QWidget *parent)
{
    const QFont desktop = QGuiApplication::font();
    QGuiApplication::setFont(parent->font());
    auto *edit = new QLineEdit(parent);
    QGuiApplication::setFont(desktop);
    return edit;
}

QRadioButton *makeOption(QWidget *parent, const QRect &rect, const QFont &font,
                         const QString &caption)
{
    auto *option = new QRadioButton(caption, parent);
    option->setGeometry(rect);
    option->setFont(font);
    // A window of its own, painted in its parent's face colour, not see-through.
    option->setAutoFillBackground(true);
    QPalette palette = option->palette();
    palette.setColor(QPalette::Window, widgets::clBtnFace());
    option->setPalette(palette);
    return option;
}

QPushButton *makeButton(QWidget *parent, const QRect &rect, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(rect);
    button->setAutoDefault(false);
    return button;
}

// The rules as drawn, or as a screen reader is to say them: a screen reader reads the drawn
// "34-40" as "34 дефис 40", so the spoken bands say "От 34 до 40".
QString rulesItems(scoring::Course course, bool spoken)
{
    using scoring::GradeBands;
    // The rules were laid out with runs of spaces that put each item on a line of its own
    // in the designer's font; with ours they would run together, so each item gets its own
    // line outright.
    QStringList items = {
        QStringLiteral("Время: %1 минут").arg(scoring::courseFacts(course).minutes),
        QStringLiteral("Количество вопросов: %1").arg(scoring::KeyedPositions),
        QStringLiteral("Количество баллов за правильный ответ: %1").arg(scoring::PointsPerAnswer),
    };
    int highest = scoring::MaxPoints;
    for (size_t i = 0; i + 1 < GradeBands.size(); ++i) {
        // The top band was written with a space before its colon; the drawn text keeps it.
        const QString band = spoken ? QStringLiteral("От %1 до %2 баллов%3: оценка %4")
                                    : QStringLiteral("%1-%2 баллов%3: оценка %4");
        items.append(band.arg(GradeBands[i].lowestPoints)
                         .arg(highest)
                         .arg(i == 0 && !spoken ? QStringLiteral(" ") : QString())
                         .arg(QLatin1Char(GradeBands[i].grade)));
        highest = GradeBands[i].lowestPoints - scoring::PointsPerAnswer;
    }
    items.append(QStringLiteral("Менее %1 баллов: оценка %2")
                     .arg(GradeBands[GradeBands.size() - 2].lowestPoints)
                     .arg(QLatin1Char(GradeBands.back().grade)));
    return items.join(u'\r');
}

} // namespace

QString TForm1::rulesText(scoring::Course course)
{
    return rulesItems(course, false);
}

QString TForm1::spokenRulesText(scoring::Course course)
{
    return widgets::spokenLines(rulesItems(course, true));
}

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    widgets::loadResources();
    widgets::HeldKeys::install();
    // Before the first change of caption, which would fix how readers see the window.
    widgets::registerMainWindow(this);
    createControls();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::createControls()
{
    setWindowTitle(QStringLiteral("ТЕСТ"));
    setWindowIcon(widgets::applicationIcon());
    setFont(typeset::msSansSerif(11));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, widgets::clBtnFace());
    setPalette(palette);
    setFixedSize(clientWidth, clientHeight);
    move(250, 142);

    const QFont font13 = typeset::msSansSerif(13);
    const QFont font16 = typeset::msSansSerif(16);
    const QColor face = widgets::clBtnFace();

    // Created in this order, which is also the order in which they stack. The rules
    // panels, hidden until a start, come last, when a start first shows one.
    Image1 = place(new widgets::Picture(QStringLiteral(":/assets/background.jpg"), this), 0, 0,
                   clientWidth, clientHeight);
    Label3 = widgets::makeQuestionBand(this);
    Panel1 = place(new Panel(this), 152, 56, 385, 209);
    Label1 = makeLabel(Panel1, {48, 16, 289, 25}, typeset::msSansSerif(19), face,
                       Label::Align::Left, false, QStringLiteral("Пожалуйста, введите свое имя"));
    Label2 = makeLabel(Panel1, {40, 96, 305, 33}, font13, face, Label::Align::Centre, true,
                       QStringLiteral("Пожалуйста, укажите курс на  котором вы учитесь"));
    Edit1 = place(makeLineEdit(Panel1), 40, 48, 305, 28);
    Edit1->setFont(font16);
    // The name is shown in the result box: one line, read as typed, of a sensible length.
    Edit1->setMaxLength(MaxNameLength);
    Edit1->setValidator(new widgets::SingleLineValidator(Edit1));
    RadioButton1 = makeOption(Panel1, {48, 144, 113, 17}, font13, QStringLiteral("Первый курс"));
    RadioButton1->setChecked(true);
    RadioButton2 = makeOption(Panel1, {232, 144, 113, 17}, font13, QStringLiteral("Второй курс"));
    Button1 = makeButton(Panel1, {152, 176, 75, 25}, QStringLiteral("OK"));
    Button2 = makeButton(this, {312, 336, 75, 25}, QStringLiteral("OK"));
    RadioButton3 =
        makeOption(this, {256, 296, 41, 17}, font16, scoring::letter(scoring::Option::A));
    RadioButton4 =
        makeOption(this, {328, 296, 41, 17}, font16, scoring::letter(scoring::Option::B));
    RadioButton5 =
        makeOption(this, {400, 296, 41, 17}, font16, scoring::letter(scoring::Option::V));
    Timer1 = new sys::Timer(1000, this);
    m_announcer = new widgets::Announcer(this);

    // What assistive technology is told beyond what is drawn: the prompts that label the
    // name field and the course, and what each of the three look-alike buttons does.
    Edit1->setAccessibleName(Label1->caption());
    RadioButton1->setAccessibleDescription(Label2->caption());
    RadioButton2->setAccessibleDescription(Label2->caption());
    Button1->setAccessibleName(Button1->text() + QStringLiteral(", начать тест"));
    Button2->setAccessibleName(Button2->text() + QStringLiteral(", ответить"));
    Button2->setAccessibleDescription(
        QStringLiteral("Стрелки выбирают ответ А, Б или В, эта кнопка отправляет его"));

    // Options form a group with the options of the same parent only: the course pair on
    // the name panel, the answers on the window. (Qt's own grouping would reach into the
    // panel and tie the course to the answers.)
    for (const auto &members : {QList<QRadioButton *>{RadioButton1, RadioButton2},
                                QList<QRadioButton *>{RadioButton3, RadioButton4, RadioButton5}}) {
        auto *group = new QButtonGroup(this);
        for (QRadioButton *option : members)
            group->addButton(option);
    }

    // Named as in the window definition, for tests and for anyone inspecting the window.
    const std::pair<QObject *, const char *> names[] = {
        {Image1, "Image1"},
        {Timer1, "Timer1"},
        {Panel1, "Panel1"},
        {Edit1, "Edit1"},
        {Label1, "Label1"},
        {Label2, "Label2"},
        {RadioButton1, "RadioButton1"},
        {RadioButton2, "RadioButton2"},
        {Button1, "Button1"},
        {Label3, "Label3"},
        {Button2, "Button2"},
        {RadioButton3, "RadioButton3"},
        {RadioButton4, "RadioButton4"},
        {RadioButton5, "RadioButton5"},
    };
    setObjectName(QStringLiteral("Form1"));
    for (const auto &[control, name] : names)
        control->setObjectName(QLatin1String(name));

    // The rules panels join the tab order at its end when they are made.
    m_focusRules =
        new widgets::FocusRules(this, {Panel1, Edit1, RadioButton1, RadioButton2, Button1, Button2,
                                       RadioButton3, RadioButton4, RadioButton5});

    bind(Button1, &TForm1::Button1Click);
    bind(Button2, &TForm1::Button2Click);
    // After the focus rules, so that it sees Enter before they click.
    m_answerPresses = new widgets::PressGuard(Button2);
    connect(Timer1, &sys::Timer::timeout, this,
            [this] { dialogs::runHandler([this] { Timer1Timer(); }, this); });
    // A student who switches to another program during the attempt is noted in its record,
    // never told. The program's own boxes keep it active.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    Attempt.backInWindow(sys::currentDateTime());
                else
                    Attempt.leftWindow(sys::currentDateTime());
                keepAttempt();
            });

    Edit1->setFocus();
}

void TForm1::createRulesPanels()
{
    if (Panel2)
        return;
    const QFont comic12 = widgets::comicSansMs(12); // registers the font the first time
    const QColor face = widgets::clBtnFace();
    Panel2 = place(new Panel(this), 184, 64, 321, 185);
    Panel2->hide();
    Label4 = makeLabel(Panel2, {16, 16, 289, 129}, comic12, face, Label::Align::Left, true,
                       rulesText(scoring::Course::First));
    Label4->setSpokenText(spokenRulesText(scoring::Course::First));
    Button3 = makeButton(Panel2, {120, 144, 75, 25}, QStringLiteral("ОК")); // Cyrillic О and К
    Panel3 = place(new Panel(this), 184, 64, 321, 185);
    Panel3->hide();
    Label5 = makeLabel(Panel3, {16, 16, 289, 121}, comic12, face, Label::Align::Left, true,
                       rulesText(scoring::Course::Second));
    Label5->setSpokenText(spokenRulesText(scoring::Course::Second));
    Button4 = makeButton(Panel3, {120, 144, 75, 25}, QStringLiteral("OK"));
    Button3->setAccessibleName(Button3->text() + QStringLiteral(", закрыть правила"));
    Button4->setAccessibleName(Button4->text() + QStringLiteral(", закрыть правила"));
    // Above every other control, the second course's panel over the first's.
    Panel2->raise();
    Panel3->raise();

    const std::pair<QObject *, const char *> names[] = {
        {Panel2, "Panel2"}, {Button3, "Button3"}, {Label4, "Label4"},
        {Panel3, "Panel3"}, {Button4, "Button4"}, {Label5, "Label5"},
    };
    for (const auto &[control, name] : names)
        control->setObjectName(QLatin1String(name));
    m_focusRules->append({Panel2, Button3, Panel3, Button4});
    bind(Button3, &TForm1::Button3Click);
    bind(Button4, &TForm1::Button4Click);
}

void TForm1::bind(QPushButton *button, void (TForm1::*handler)())
{
    connect(button, &QPushButton::clicked, this, [this, handler] {
        dialogs::runHandler([this, handler] { (this->*handler)(); }, this);
    });
}

void TForm1::FormCreate()
{
    QuestionNumber = 0;
    CorrectCount = 0;
    AnsweredCount = 0;
    Clock.SecondsLeft = 59;
}

// One tick of the clock: a step of the countdown, then whatever else is pending runs.
void TForm1::Timer1Timer()
{
    countDown();
    QCoreApplication::processEvents();
}

void TForm1::countDown()
{
    if (Clock.tick(sys::wallClockSecond()))
        timeUp();
    setWindowTitle(Clock.caption());
    // The countdown as it stands is kept now and then, not only with each answer: a crash
    // after a long think would otherwise give that time back.
    if (Attempt.isRunning() && m_sinceKept.isValid() && m_sinceKept.elapsed() >= 29'000)
        keepAttempt();
}

// The time is up: the name panel returns and the clock stops. An attempt still being
// answered ends here as after its last answer, with the result of the answers given.
void TForm1::timeUp()
{
    Panel1->show();
    Timer1->setEnabled(false);
    if (!Bank.QuestFile.isOpenForReading())
        return;
    // The result box is modal; the caption must already read 00:00 while it is open.
    setWindowTitle(QStringLiteral("00:00"));
    endAttempt(results::End::Time);
}

void TForm1::Button1Click()
{
    QuestionNumber = 0;
    CorrectCount = 0;
    AnsweredCount = 0;
    Clock.SecondsLeft = 59;
    if (Edit1->text().isEmpty()) {
        dialogs::showMessage(QStringLiteral("Пожалуйста, введите свое имя"), this);
        return;
    }
    const scoring::CourseFacts &course = scoring::courseFacts(checkedCourse());
    const int courseNumber = checkedCourse() == scoring::Course::First ? 1 : 2;
    results::AttemptState resumed;
    bool resuming = offerResume(courseNumber, resumed);
    // The minute being started is counted in the seconds.
    Clock.MinutesLeft = static_cast<quint16>(course.minutes - 1);
    createRulesPanels();
    (RadioButton1->isChecked() ? Panel2 : Panel3)->show();
    // The rules are read out at once; the focus stays where it is.
    m_announcer->announce((RadioButton1->isChecked() ? Label4 : Label5)->spokenText());
    Bank.openBank(course.bankFile);
    QuestionNumber = 1;
    Bank.readBank();
    // Taken up in the order it was asked in, from the bank it was asked from; a bank that
    // changed since the question was asked starts a new attempt after all.
    if (resuming && (Bank.BankSha256 != resumed.record.bank.sha256 ||
                     resumed.order.size() != Bank.QuestionCount)) {
        Results->finishState(resumed.record.id);
        resuming = false;
    }
    if (resuming)
        std::copy(resumed.order.cbegin(), resumed.order.cend(), Bank.Order.begin() + 1);
    else
        Bank.shuffle();
    Bank.writeWorkingCopy();
    m_focusRules->hidePanel(Panel1);
    Timer1->setEnabled(true);
    if (resuming) {
        takeUp(resumed);
    } else {
        m_recordFile.clear();
        readNextBlockIntoLabel3();
        m_answerPresses->shown(false);
        Attempt.begin(Edit1->text(), courseNumber, sys::currentDateTime(),
                      {course.bankFile, Bank.BankSha256, Bank.QuestionCount}, Bank.QuestionCount);
    }
    keepAttempt();
}

// The blocks answered before the break are passed over unseen, and what they earned counts
// as it did; the clock goes on from where it was kept.
void TForm1::takeUp(const results::AttemptState &state)
{
    const QList<results::Answer> &answers = state.record.answers;
    for (qsizetype i = 0; i < answers.size(); ++i)
        Bank.readNextBlock([](const QByteArray &, bool) {});
    const scoring::Course course = checkedCourse();
    for (const results::Answer &answer : answers)
        if (scoring::isCorrect(course, answer.position,
                               answer.option ? scoring::optionOfLetter(*answer.option)
                                             : std::nullopt))
            ++CorrectCount;
    AnsweredCount = static_cast<quint16>(answers.size());
    QuestionNumber = static_cast<quint16>(answers.size() + 1);
    Clock.MinutesLeft = static_cast<quint16>(state.minutesLeft);
    Clock.SecondsLeft = static_cast<quint16>(state.secondsLeft);
    setWindowTitle(Clock.caption());
    readNextBlockIntoLabel3();
    m_answerPresses->shown(false);
    m_recordFile = state.recordFile;
    Attempt.resume(state.record, state.kept, sys::currentDateTime());
}

namespace {

QString whyNotResumable(results::Resumable why)
{
    using results::Resumable;
    switch (why) {
    case Resumable::TimeRanOut:
        return QStringLiteral("время на неё вышло");
    case Resumable::AllAnswered:
        return QStringLiteral("в ней уже отвечены все вопросы");
    case Resumable::BankChanged:
        return QStringLiteral("вопросы курса с тех пор изменились");
    case Resumable::TooOld:
        return QStringLiteral("с её начала прошло больше времени, чем даётся на тест, и ещё %1 "
                              "минут")
            .arg(results::resumeMarginMinutes);
    case Resumable::Damaged:
    case Resumable::Yes:
        break;
    }
    return QStringLiteral("её запись повреждена");
}

} // namespace

bool TForm1::offerResume(int course, results::AttemptState &chosen)
{
    if (!Results || !Results->resumes())
        return false;
    const QList<results::AttemptState> found =
        results::interruptedAttempts(Results->keptAttempts(), Edit1->text(), course);
    if (found.isEmpty())
        return false;
    const results::AttemptState &state = found.front();
    // Whatever the answer, an attempt is asked about once: the others of this name and
    // course are older, and their records stand.
    for (const results::AttemptState &older : found.mid(1))
        if (Results->keptAttempts().claim(older.record.id))
            Results->finishState(older.record.id);
    if (!Results->keptAttempts().claim(state.record.id))
        return false; // taken up meanwhile by another window of this user
    const QString bankFile = scoring::courseFacts(checkedCourse()).bankFile;
    const results::Resumable why =
        results::resumability(state, bank::sha256Of(bankFile), sys::currentDateTime());
    if (why != results::Resumable::Yes) {
        Results->finishState(state.record.id);
        dialogs::showMessage(
            QStringLiteral("Прерванную попытку продолжить нельзя: %1. Начинается новая попытка.")
                .arg(whyNotResumable(why)),
            this);
        return false;
    }
    const sys::Countdown left{static_cast<quint16>(state.minutesLeft),
                              static_cast<quint16>(state.secondsLeft), 0};
    if (!dialogs::ask(QStringLiteral("Продолжить прерванную попытку? Отвечено вопросов: %1 из "
                                     "%2. Осталось времени: %3.")
                          .arg(state.record.answers.size())
                          .arg(state.record.questions)
                          .arg(left.caption()),
                      QStringLiteral("Да"), QStringLiteral("Нет"), this)) {
        Results->finishState(state.record.id);
        return false;
    }
    chosen = state;
    return true;
}

void TForm1::keepAttempt()
{
    if (!Results || !Attempt.isRunning())
        return;
    results::AttemptState state;
    state.kept = sys::currentDateTime();
    state.record = Attempt.soFar(state.kept);
    state.order.reserve(Bank.QuestionCount);
    for (int i = 1; i <= Bank.QuestionCount; ++i)
        state.order.append(Bank.Order[static_cast<std::size_t>(i)]);
    state.minutesLeft = Clock.MinutesLeft;
    state.secondsLeft = Clock.SecondsLeft;
    state.recordFile = m_recordFile;
    tellSeat(state.record, state.kept);
    Results->keepState(std::move(state));
    m_sinceKept.start();
}

void TForm1::tellSeat()
{
    const QDateTime now = sys::currentDateTime();
    if (Attempt.isRunning())
        tellSeat(Attempt.soFar(now), now);
    else
        tellSeatAt(now);
}

void TForm1::tellSeat(const results::Record &soFar, const QDateTime &at)
{
    m_seat = results::seatOf(soFar, results::Seat::State::Testing);
    m_seat.timeLeft = Clock.caption();
    tellSeatAt(at);
}

void TForm1::tellSeatAt(const QDateTime &at)
{
    if (!Results || !Results->seatFile())
        return;
    m_seat.written = at;
    Results->tellSeat(m_seat);
    m_sinceSeat.start();
}

results::Posting TForm1::postRecord(const results::Record &record)
{
    const results::Posting posting = Results->post(record, m_recordFile);
    Results->finishState(record.id);
    m_recordFile.clear();
    m_sinceKept.invalidate();
    return posting;
}

void TForm1::Button2Click()
{
    if (QuestionNumber >= 1 && QuestionNumber <= Bank.QuestionCount) {
        // The course is read now, not remembered from the start.
        const scoring::Course course = checkedCourse();
        std::optional<scoring::Option> checked;
        if (RadioButton3->isChecked())
            checked = scoring::Option::A;
        else if (RadioButton4->isChecked())
            checked = scoring::Option::B;
        else if (RadioButton5->isChecked())
            checked = scoring::Option::V;
        if (scoring::isCorrect(course, Bank.Order[QuestionNumber], checked))
            ++CorrectCount;
        ++AnsweredCount;
        std::optional<QChar> letter;
        if (checked)
            letter = scoring::letter(*checked);
        Attempt.answer(Bank.Order[QuestionNumber], letter, sys::currentDateTime());
    }
    if (!Bank.endOfWorkingCopy()) {
        ++QuestionNumber;
        Label3->setCaption(QString());
        readNextBlockIntoLabel3();
        m_answerPresses->shown(true);
        announceBlock();
        keepAttempt();
    } else {
        endAttempt(results::End::Answers);
    }
}

// The student's result, and the name panel back for the next student. The record is kept
// on this machine first, before anything that can fail and before the box shows, so that
// neither a failure, a box left open nor a crash loses it; it is sent on from there while
// the student reads the result, and a record that cannot go yet is reported after the
// result. A record that nothing could take is said in the result box itself, for the
// student to note the points. Then the name field has the focus, where the next student
// starts, and a stray Enter does nothing.
void TForm1::endAttempt(results::End how)
{
    std::optional<results::Posting> posted;
    if (Attempt.isRunning()) {
        const results::Record record = recordOfAttempt(how);
        if (Results) {
            posted = postRecord(record);
            m_awaitedRecord = posted->fate == results::Posting::Fate::Kept ? record.id : QString();
            // The result stays on the seat until the next student starts.
            m_seat = results::seatOf(record, results::Seat::State::Finished);
            tellSeat();
        }
    }
    // The working copy is closed whatever happens, which ends the attempt; a failure to close
    // it is shown after the result, which the student has earned all the same.
    std::exception_ptr closeFailure;
    try {
        Bank.QuestFile.close();
    } catch (...) {
        closeFailure = std::current_exception();
    }
    QString result = scoring::composeResult(Edit1->text(), CorrectCount);
    QString spoken = scoring::spokenResult(Edit1->text(), CorrectCount);
    if (posted && posted->fate == results::Posting::Fate::Lost) {
        const QString lost =
            QStringLiteral("Результат не удалось сохранить ни на этом компьютере, ни для "
                           "преподавателя (%1). Запишите свои баллы и оценку и покажите их "
                           "преподавателю.")
                .arg(posted->reason);
        result += QStringLiteral("\r\r") + lost;
        spoken += u'\n' + lost;
    }
    Label1->setCaption(QString());
    Panel1->show();
    m_showingResult = true;
    dialogs::showMessage(result, this, spoken);
    m_showingResult = false;
    if (m_undelivered)
        showUndelivered();
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll(); // the next name replaces the last
    if (closeFailure)
        std::rethrow_exception(closeFailure);
}

// The record of the attempt as it stands, which ends it. The course is read now, as the
// answers are judged by it.
results::Record TForm1::recordOfAttempt(results::End how)
{
    const int points = scoring::points(CorrectCount);
    results::Record record =
        Attempt.end(how, sys::currentDateTime(), points, scoring::grade(points), AnsweredCount);
    record.course = checkedCourse() == scoring::Course::First ? 1 : 2;
    return record;
}

void TForm1::sendResultsTo(const QString &outbox, const QString &folder, const QString &journal,
                           bool resume)
{
    delete Results;
    Results = new results::Post(outbox, folder, journal, this, resume);
    Results->setClock([] { return sys::currentDateTime(); });
    connect(Results, &results::Post::roundEnded, this, &TForm1::deliveryReported);
    Results->sendWaiting();
    m_seat = results::waitingSeat();
    tellSeat();
    // The seat is told again at least every 30 seconds, so that the view can tell a seat
    // that went silent; an attempt tells it more often, at each step.
    auto *seatTimer = new QTimer(Results);
    connect(seatTimer, &QTimer::timeout, this, [this] {
        if (!m_sinceSeat.isValid() || m_sinceSeat.elapsed() >= m_seatRepeat.count())
            tellSeat();
    });
    seatTimer->start(std::min(m_seatRepeat / 5, std::chrono::milliseconds(5'000)));
}

// Told once, after a result: the record of that attempt could not go yet and waits on this
// computer. Rounds that did not take it yet (one under way when it was posted) say nothing.
void TForm1::deliveryReported(const results::Round &round)
{
    if (m_awaitedRecord.isEmpty())
        return;
    if (round.deliveredIds.contains(m_awaitedRecord)) {
        m_awaitedRecord.clear();
        return;
    }
    if (!round.leftIds.contains(m_awaitedRecord))
        return;
    m_awaitedRecord.clear();
    m_undelivered = round.problems.value(0, QStringLiteral("not delivered"));
    if (!m_showingResult && !Attempt.isRunning() && !QApplication::activeModalWidget())
        showUndelivered();
}

void TForm1::showUndelivered()
{
    const QString reason = *m_undelivered;
    m_undelivered.reset();
    dialogs::showMessage(QStringLiteral("Результат пока не удалось отправить (%1). Он сохранён на "
                                        "этом компьютере и будет отправлен после следующей "
                                        "попытки или при следующем запуске программы.")
                             .arg(reason),
                         this);
}

// A student who closes the window mid-attempt still leaves a record.
void TForm1::closeEvent(QCloseEvent *event)
{
    if (Attempt.isRunning()) {
        const results::Record record = recordOfAttempt(results::End::Closed);
        if (Results)
            (void)postRecord(record);
    }
    // The student's name stays on a closed seat; the points are no longer the seat's.
    m_seat.state = results::Seat::State::Closed;
    tellSeat();
    QWidget::closeEvent(event);
}

void TForm1::Button3Click()
{
    if (!Panel2) // made on the first start
        return;
    m_focusRules->hidePanel(Panel2);
    announceBlock();
}

void TForm1::Button4Click()
{
    if (!Panel3) // made on the first start
        return;
    m_focusRules->hidePanel(Panel3);
    announceBlock();
}

scoring::Course TForm1::checkedCourse() const
{
    return RadioButton1->isChecked() ? scoring::Course::First : scoring::Course::Second;
}

// The design puts the window at (250, 142); on a small screen, or a large scale factor, it
// is moved the least that keeps it whole on the screen, frame included.
void TForm1::keepOnScreen()
{
    if (const QScreen *where = screen()) {
        const QRect frame(m_placedAt, frameGeometry().size());
        const QPoint fitted = widgets::fitInside(frame, where->availableGeometry());
        if (fitted != m_placedAt) {
            m_placedAt = fitted;
            move(fitted);
        }
    }
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_placedAt = frameGeometry().topLeft();
    keepOnScreen();
    // The window manager adds its frame some time after the window is shown; the window is
    // fitted once more when the frame is known, by where it was put (the first positions
    // reported with a frame may be the frame's own). Later moves are the user's.
    auto *watch = new QTimer(this);
    watch->setInterval(20);
    connect(watch, &QTimer::timeout, this, [this, watch, waited = 0]() mutable {
        const bool framed = frameGeometry().size() != size();
        if (framed)
            keepOnScreen();
        if (framed || (waited += watch->interval()) >= 2000)
            watch->deleteLater();
    });
    watch->start();
}

bool TForm1::focusNextPrevChild(bool next)
{
    return m_focusRules->tab(next);
}

// The band shows each line of the block as soon as it is read.
void TForm1::readNextBlockIntoLabel3()
{
    Bank.readNextBlock([this](const QByteArray &line, bool first) {
        widgets::writeBlockLine(Label3, io::decodeText(line, Bank.Encoding), first);
    });
    // A screen reader says each option with its text in this block, not its letter alone.
    const QStringList lines = Label3->displayText().split(u'\r');
    QRadioButton *const options[] = {RadioButton3, RadioButton4, RadioButton5};
    for (int n = 0; n < 3; ++n) {
        const QString letter = options[n]->text();
        const QString line = lines.value(n + 1).trimmed();
        // "А, 8" rather than "А) 8": read aloud, the parenthesis is spoken as a word.
        QString text = line;
        if (text.startsWith(letter + u')'))
            text = text.mid(letter.size() + 1).trimmed();
        options[n]->setAccessibleName(text.isEmpty() ? letter
                                                     : letter + QStringLiteral(", ") + text);
    }
}

// The block on screen, question and options, read out once when it appears.
void TForm1::announceBlock()
{
    m_announcer->announce(widgets::spokenLines(Label3->displayText()));
}
