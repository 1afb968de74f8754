// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A fresh window in a fresh class folder for every test, and a check afterwards that no
// window or box was left open. Every helper that checks returns false on failure: call it
// inside QVERIFY.

#include "HelperChecks.h"
#include "ModalBox.h"
#include "TForm1Probe.h"
#include "TestFolder.h"
#include "Unit1/Unit1.h"
#include "scoring/Scoring.h"
#include "system/Timer.h"
#include "widgets/Panel.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <optional>

class WindowFixture
{
protected:
    std::unique_ptr<TestFolder> folder;
    // The window as the program shows it, and its controls and counters by their names.
    std::unique_ptr<TForm1> window;
    std::optional<TForm1Probe> form;

    [[nodiscard]] bool openWindow()
    {
        folder = std::make_unique<TestFolder>();
        HELPER_VERIFY(folder->isValid());
        window = std::make_unique<TForm1>();
        form.emplace(*window);
        window->show();
        HELPER_VERIFY(QTest::qWaitForWindowExposed(window.get()));
        return true;
    }

    [[nodiscard]] bool closeWindow()
    {
        form.reset();
        window.reset();
        folder.reset();
        for (const QWidget *topLevel : QApplication::topLevelWidgets())
            HELPER_VERIFY(!topLevel->isVisible());
        return true;
    }

    // A click on the name panel's "OK"; the box it opened, if any, read and closed.
    std::optional<SeenBox> pressStart()
    {
        return runAndCloseBox([this] { QTest::mouseClick(form->Button1, Qt::LeftButton); });
    }

    // The same for the answer button.
    std::optional<SeenBox> pressAnswer()
    {
        return runAndCloseBox([this] { QTest::mouseClick(form->Button2, Qt::LeftButton); });
    }

    // The answer option with the letter "А", "Б" or "В".
    QRadioButton *optionFor(QChar letter) const
    {
        const std::optional<scoring::Option> option = scoring::optionOfLetter(letter);
        if (option == scoring::Option::A)
            return form->RadioButton3;
        if (option == scoring::Option::B)
            return form->RadioButton4;
        return form->RadioButton5;
    }

    // A student types the name, chooses the course and starts: true when the attempt is
    // under way, with no box shown.
    [[nodiscard]] bool startAttempt(const QString &name, bool firstCourse = true)
    {
        form->Edit1->setText(name);
        (firstCourse ? form->RadioButton1 : form->RadioButton2)->click();
        const std::optional<SeenBox> box = pressStart();
        HELPER_COMPARE(box ? box->text : QStringLiteral("<no box>"), QStringLiteral("<no box>"));
        HELPER_VERIFY(!form->Panel1->isVisible());
        HELPER_VERIFY(form->Timer1->enabled());
        return true;
    }
};

// One of the sample banks shipped with the program.
inline QByteArray sampleBank(const char *name)
{
    QFile file(QStringLiteral(KURSTEST_BANKS "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
