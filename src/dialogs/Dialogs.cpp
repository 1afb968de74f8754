// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Dialogs.h"

#include "MessageDialog.h"
#include "io/Errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include <exception>
#include <new>

namespace dialogs {

// Shows the program's modal boxes and keeps errors thrown by event handlers from reaching Qt's
// event loop. Messages and questions go through MessageDialog, errors through ErrorBox, and both
// take their title from the program's file name. runHandler ties them together: it calls the
// handler and turns what it catches into an error box.
QString defaultApplicationTitle(const QString &programFileName)
{
    QString name = QFileInfo(programFileName).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    // The first character keeps its case: "KURSTEST.EXE" is cut to "KURSTEST" and becomes
    // "Kurstest".
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString applicationTitle()
{
    return defaultApplicationTitle(QCoreApplication::applicationFilePath());
}

void showMessage(const QString &text, QWidget *owner, const QString &spoken)
{
    MessageDialog dialog(text, owner, spoken);
    dialog.exec();
}

bool ask(const QString &text, const QString &yes, const QString &no, QWidget *owner)
{
    MessageDialog dialog(text, owner, {}, {yes, no});
    // MessageDialog numbers its buttons from 1, so `yes` gives 1 and `no` 2; Escape gives 0 and so
    // also counts as no.
    return dialog.exec() == 1;
}

namespace {

// Qt centres a box over its owner; ours stand in the middle of the screen.
class ErrorBox final : public QMessageBox
{
public:
    ErrorBox(const QString &message, QWidget *owner)
        : QMessageBox(QMessageBox::Critical, applicationTitle(), io::errorBoxText(message),
                      QMessageBox::Ok, owner)
    {
        // Without this, a message that looks like markup could be rendered as rich text.
        setTextFormat(Qt::PlainText);
        if (owner)
            setWindowIcon(owner->windowIcon());
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        // The base class goes first, so that the centring below has the last word on the position.
        QMessageBox::showEvent(event);
        centreOnScreen(this);
    }
};

} // namespace

void showErrorBox(const QString &message, QWidget *owner)
{
    ErrorBox box(message, owner);
    box.exec();
}

void runHandler(const std::function<void()> &handler, QWidget *owner)
{
    // The clauses are tried in order, and bad_alloc derives from std::exception, so it must stand
    // before it to get its own text.
    try {
        handler();
    } catch (const io::Exception &error) {
        showErrorBox(error.message(), owner);
    } catch (const std::bad_alloc &) {
        showErrorBox(QStringLiteral("Out of memory"), owner);
    } catch (const std::exception &error) {
        // Anything else escaping a slot would end the program; the class would lose the
        // attempt.
        showErrorBox(QString::fromUtf8(error.what()), owner);
    }
}

} // namespace dialogs
