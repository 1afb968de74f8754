// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "MessageDialog.h"

#include "Dialogs.h"
#include "typeset/LabelText.h"
#include "widgets/Label.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace dialogs {

namespace {

constexpr int boxMargin = 16;
// Room left for the title bar and frame that the window manager adds around the box.
constexpr int frameAllowance = 48;

QRect screenArea(const QWidget *owner)
{
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

MessageDialog::MessageDialog(const QString &text, QWidget *parent, const QString &spoken,
                             const QStringList &buttons)
    : QDialog(parent)
{
    setWindowTitle(applicationTitle());
    if (parent)
        setWindowIcon(parent->windowIcon());
    setModal(true);
    auto *row = new QHBoxLayout;
    row->setSpacing(boxMargin / 2);
    QList<QPushButton *> pressable;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        auto *button = new QPushButton(buttons[i], this);
        connect(button, &QPushButton::clicked, this, [this, i] { done(static_cast<int>(i) + 1); });
        row->addWidget(button);
        pressable.append(button);
    }
    QPushButton *const ok = pressable.front();
    ok->setDefault(true);

    // The text may hold a student's name: "&" shows as written, and however long the text,
    // the box and its button stay on the screen; what does not fit is cut off.
    auto *label = new widgets::Label(this);
    label->setWordWrap(true);
    label->setPrefixes(false);
    label->setCaption(text);
    label->setSpokenText(spoken);
    const QRect area = screenArea(parent);
    const qreal maxWidth = area.width() / 2.0;
    const int maxHeight = std::max(0, area.height() - frameAllowance - 2 * boxMargin - boxMargin -
                                          ok->sizeHint().height());
    const typeset::LabelLayout layout =
        typeset::layoutLabelText(label->caption(), label->font(), maxWidth,
                                 {.wordWrap = true, .prefixes = false}, maxHeight);
    label->setFixedSize(
        std::min(static_cast<int>(std::ceil(layout.extent.width())), static_cast<int>(maxWidth)),
        std::min(static_cast<int>(std::ceil(layout.extent.height())), maxHeight));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(boxMargin, boxMargin, boxMargin, boxMargin);
    column->setSpacing(boxMargin);
    column->addWidget(label, 0, Qt::AlignLeft);
    column->addLayout(row);
    row->setAlignment(Qt::AlignHCenter);
    column->setSizeConstraint(QLayout::SetFixedSize);
    ok->setFocus();
}

void centreOnScreen(QWidget *box)
{
    const QRect area = screenArea(box->parentWidget());
    QRect frame = box->frameGeometry();
    frame.moveCenter(area.center());
    // Never above the area's top: the text starts there and the button follows it.
    frame.moveTop(std::max(frame.top(), area.top()));
    box->move(frame.topLeft());
}

void MessageDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOnScreen(this);
}

} // namespace dialogs
