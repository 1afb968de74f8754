#include "MessageDialog.h"

#include "Dialogs.h"
#include "widgets/Label.h"
#include "widgets/LabelText.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace platform {

namespace {

constexpr int boxMargin = 16;

QRect screenArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

MessageDialog::MessageDialog(const QString &text, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(applicationTitle());
    setModal(true);
    auto *label = new Label(this);
    label->setWordWrap(true);
    label->setCaption(text);
    const qreal maxWidth = screenArea().width() / 2.0;
    const LabelLayout layout =
        layoutLabelText(label->caption(), label->font(), maxWidth, true, false);
    label->setFixedSize(static_cast<int>(std::ceil(layout.extent.width())),
                        static_cast<int>(std::ceil(layout.extent.height())));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(boxMargin, boxMargin, boxMargin, boxMargin);
    column->setSpacing(boxMargin);
    column->addWidget(label, 0, Qt::AlignLeft);
    column->addWidget(ok, 0, Qt::AlignHCenter);
    column->setSizeConstraint(QLayout::SetFixedSize);
    ok->setFocus();
}

void MessageDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QRect frame = frameGeometry();
    frame.moveCenter(screenArea().center());
    move(frame.topLeft());
}

} // namespace platform
