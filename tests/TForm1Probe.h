// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the tests and the measurements reach inside a window that the program never needs:
// its controls, its handlers and the attempt's counters, under the window's own names. The
// members are references, so the rules panels made by a later start are seen as they are
// made, and a test can set a counter as well as read it.

#include "Unit1/Unit1.h"

class TForm1Probe
{
public:
    explicit TForm1Probe(TForm1 &form)
        : Image1(form.Image1), Timer1(form.Timer1), Panel1(form.Panel1), Edit1(form.Edit1),
          Label1(form.Label1), Label2(form.Label2), RadioButton1(form.RadioButton1),
          RadioButton2(form.RadioButton2), Button1(form.Button1), Label3(form.Label3),
          Button2(form.Button2), RadioButton3(form.RadioButton3), RadioButton4(form.RadioButton4),
          RadioButton5(form.RadioButton5), Panel2(form.Panel2), Button3(form.Button3),
          Label4(form.Label4), Panel3(form.Panel3), Button4(form.Button4), Label5(form.Label5),
          QuestionNumber(form.QuestionNumber), CorrectCount(form.CorrectCount),
          AnsweredCount(form.AnsweredCount), Clock(form.Clock), Bank(form.Bank), m_form(form)
    {
    }

    widgets::Picture *&Image1;
    sys::Timer *&Timer1;
    widgets::Panel *&Panel1;
    QLineEdit *&Edit1;
    widgets::Label *&Label1;
    widgets::Label *&Label2;
    QRadioButton *&RadioButton1;
    QRadioButton *&RadioButton2;
    QPushButton *&Button1;
    widgets::Label *&Label3;
    QPushButton *&Button2;
    QRadioButton *&RadioButton3;
    QRadioButton *&RadioButton4;
    QRadioButton *&RadioButton5;
    widgets::Panel *&Panel2;
    QPushButton *&Button3;
    widgets::Label *&Label4;
    widgets::Panel *&Panel3;
    QPushButton *&Button4;
    widgets::Label *&Label5;

    quint16 &QuestionNumber;
    quint16 &CorrectCount;
    quint16 &AnsweredCount;
    sys::Countdown &Clock;
    bank::QuestionBank &Bank;

    void Timer1Timer() { m_form.Timer1Timer(); }
    void Button1Click() { m_form.Button1Click(); }
    void Button2Click() { m_form.Button2Click(); }
    void Button3Click() { m_form.Button3Click(); }
    void Button4Click() { m_form.Button4Click(); }
    void countDown() { m_form.countDown(); }
    void createRulesPanels() { m_form.createRulesPanels(); }
    // How long the seat may go untold, for a test that cannot wait half a minute; before
    // sendResultsTo().
    void setSeatRepeat(std::chrono::milliseconds every) { m_form.m_seatRepeat = every; }

    static QString rulesText(scoring::Course course) { return TForm1::rulesText(course); }

private:
    TForm1 &m_form;
};
