// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "History.h"
#include "io/TextEncoding.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QUndoStack>

#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QRadioButton;
class QToolButton;

namespace editor {

class Preview;
class QuestionForm;
struct Note;

// The teacher's window on one bank: the questions in the teacher's order, the one chosen
// as the student will see it, and what the checker and the key fit say of them as they
// are written. Saving lays the set out for the course's key and writes it whole.
class EditorWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorWindow)

public:
    explicit EditorWindow(QWidget *parent = nullptr);
    ~EditorWindow() override;

    // Opens a bank in place of the set, once unsaved changes are saved or given up. False
    // when it is not opened; a box has said why, and the set is as it was.
    bool openBank(const QString &fileName);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createWidgets();
    QAction *addAction(QMenu *menu, const QString &name, const QString &text,
                       const QList<QKeySequence> &keys, const std::function<void()> &handler);

    // What the window shows, and the changes the teacher makes to it.
    void apply(const Snapshot &snapshot);
    void refresh();
    void showNotes(QListWidget *list, const QList<Note> &notes);
    void push(const QString &what, Snapshot after, int field = -1);
    void editCurrent(const QString &what, const std::function<void(questions::Question &)> &edit,
                     int field = -1);
    void choose(int index);

    void newBank();
    void open();
    bool save();
    bool saveAs();
    bool saveTo(const QString &fileName);
    void importQuestions();
    void exportAiken();
    void exportGift();
    void exportTo(bool aiken);
    void addQuestion();
    void duplicateQuestion();
    void deleteQuestion();
    void moveUp();
    void moveDown();
    void move(int by);
    void previousQuestion();
    void nextQuestion();
    void undo();
    void redo();
    void setCourse(scoring::Course course);

    // Whether the set may be put aside: saved, given up, or unchanged.
    bool maySetAside();
    QString chooseFile(bool saving, const QString &title, const QString &filter,
                       const QString &suggested);
    void tell(QMessageBox::Icon icon, const QString &text);
    void updateTitle();
    QString shownName() const;
    io::TextEncoding saveEncoding() const;

    QuestionSet m_set;
    int m_current = -1;
    QString m_fileName;
    QUndoStack m_history;
    int m_run = 0; // counts the fields left, so that typing after it is a change of its own
    bool m_refreshing = false;

    QListWidget *m_list = nullptr;
    QuestionForm *m_form = nullptr;
    QLabel *m_previewCaption = nullptr;
    Preview *m_preview = nullptr;
    QListWidget *m_questionNotes = nullptr;
    QListWidget *m_setNotes = nullptr;
    QRadioButton *m_first = nullptr;
    QRadioButton *m_second = nullptr;
    QList<QToolButton *> m_listButtons;

    QAction *m_utf8 = nullptr;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QList<QAction *> m_forCurrent; // what needs a question chosen
    QAction *m_up = nullptr;
    QAction *m_down = nullptr;
    QList<QAction *> m_right;
    QList<QAction *> m_pins;
};

// The window as kurstest-editor opens it, on `bank` if one is given; returns the exit
// status when it is closed.
int runWindow(const QString &bank);

} // namespace editor
