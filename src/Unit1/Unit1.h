// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bank/QuestionBank.h"
#include "results/Attempt.h"
#include "results/AttemptState.h"
#include "results/Seat.h"
#include "scoring/Scoring.h"
#include "system/Countdown.h"

#include <QElapsedTimer>
#include <QWidget>

#include <chrono>
#include <optional>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace results {
class Post;
struct Posting;
struct Round;
} // namespace results

namespace sys {
class Timer;
} // namespace sys

namespace widgets {
class Announcer;
class FocusRules;
class Label;
class Panel;
class Picture;
class PressGuard;
} // namespace widgets

// The test window: the name panel, the question band, the answer options and the two
// rules panels. Its handlers drive one student's attempt at a time.
class TForm1 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Where every ended attempt is sent: a results folder, a journal file, or both, by way
    // of the outbox; null unless the teacher asked for it. Records waiting from earlier
    // runs are sent at once.
    // With `resume`, a student who starts again after a crash is offered the attempt that
    // was cut short.
    void sendResultsTo(const QString &outbox, const QString &folder, const QString &journal,
                       bool resume = true);
    results::Post *Results = nullptr;

protected:
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The tests reach the controls, the handlers and the attempt's counters through
    // TForm1Probe (tests/TForm1Probe.h); the program needs none of them.
    friend class TForm1Probe;

    // Controls, in declaration order. Panel2 to Label5, the rules panels, are hidden until
    // a start shows one, and are made then: until the first start they are null.
    widgets::Picture *Image1 = nullptr;
    sys::Timer *Timer1 = nullptr;
    widgets::Panel *Panel1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    widgets::Label *Label1 = nullptr;
    widgets::Label *Label2 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QPushButton *Button1 = nullptr;
    widgets::Label *Label3 = nullptr;
    QPushButton *Button2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QRadioButton *RadioButton5 = nullptr;
    widgets::Panel *Panel2 = nullptr;
    QPushButton *Button3 = nullptr;
    widgets::Label *Label4 = nullptr;
    widgets::Panel *Panel3 = nullptr;
    QPushButton *Button4 = nullptr;
    widgets::Label *Label5 = nullptr;

    // Event handlers. Errors escape them; the connections made in the constructor show
    // such errors in the error box.
    void Timer1Timer();
    void Button1Click();
    void FormCreate();
    void Button2Click();
    void Button3Click();
    void Button4Click();

    // The attempt: positions and counters of the one student being tested.
    quint16 QuestionNumber = 0;
    quint16 CorrectCount = 0;
    quint16 AnsweredCount = 0; // answer presses judged in this attempt
    sys::Countdown Clock;      // MinutesLeft, SecondsLeft, LastSecond

    bank::QuestionBank Bank;

    // The attempt under way, as it will be recorded.
    results::Attempt Attempt;

    static constexpr int MaxNameLength = 100;

    // The rules as the panel draws them, and as a screen reader says them: one sentence a
    // line, and each band of points as a range in words.
    static QString rulesText(scoring::Course course);
    static QString spokenRulesText(scoring::Course course);

    // The countdown step of Timer1Timer, without the event pump that ends it.
    void countDown();

    // Makes both rules panels, as the first start does; later calls do nothing.
    void createRulesPanels();

    void createControls();
    void bind(QPushButton *button, void (TForm1::*handler)());
    void timeUp();
    void readNextBlockIntoLabel3();
    void endAttempt(results::End how);
    // The attempt as it stands, handed over to be kept; nothing without a results folder
    // or journal.
    void keepAttempt();
    // What this seat says to the teacher's view of the class, told again with the time now:
    // the attempt as it stands while one runs, else the last one's result, a wait for a
    // student, or the program closed. Nothing without a results folder.
    void tellSeat();
    // The same for the attempt as `soFar` has it at `at`, as it is being kept.
    void tellSeat(const results::Record &soFar, const QDateTime &at);
    void tellSeatAt(const QDateTime &at); // m_seat as it stands, written at `at`
    // Whether the student chose to take up an interrupted attempt of this name and course,
    // after asking: then `chosen` is it.
    bool offerResume(int course, results::AttemptState &chosen);
    void takeUp(const results::AttemptState &state);
    // Posts the record of the attempt and lets its kept state go.
    results::Posting postRecord(const results::Record &record);
    results::Record recordOfAttempt(results::End how);
    void deliveryReported(const results::Round &round);
    void showUndelivered();
    scoring::Course checkedCourse() const;
    void announceBlock();
    void keepOnScreen();

    widgets::FocusRules *m_focusRules = nullptr;
    widgets::Announcer *m_announcer = nullptr;
    widgets::PressGuard *m_answerPresses = nullptr; // one answer a press
    QPoint m_placedAt;                              // where the window's frame was put

    bool m_showingResult = false;
    QString m_awaitedRecord;   // the id of the last record posted, until a round has taken it
    QString m_recordFile;      // the file of the interrupted record a resumed attempt replaces
    QElapsedTimer m_sinceKept; // since the attempt was last handed over to be kept
    results::Seat m_seat;      // as last told
    QElapsedTimer m_sinceSeat; // since it was told
    // The longest the seat goes untold: the view takes a seat quiet for 90 s for silent.
    std::chrono::milliseconds m_seatRepeat{25'000};
    std::optional<QString> m_undelivered; // why a record could not go yet, to be told
};
