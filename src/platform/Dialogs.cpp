/*
 * Shows modal messages and errors, and turns exceptions thrown by a handler into an error box.
 * Window titles come from the program's file name. runHandler() wraps a callback: an Exception
 * shows its own message, a failed allocation a fixed one, and other exceptions pass through to the
 * caller.
 */
#include "Dialogs.h"

#include "Errors.h"
#include "Label.h"
#include "LabelText.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>
#include <new>

namespace platform {

namespace {

constexpr int boxMargin = 16;

QRect screenArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

class MessageDialog final : public QDialog
{
public:
    explicit MessageDialog(const QString &text)
    {
        setWindowTitle(applicationTitle());
        setModal(true);
        auto *label = new Label(this);
        label->setWordWrap(true);
        label->setCaption(text);
        const qreal maxWidth = screenArea().width() / 2.0;
        // The wrapped text is measured against half the screen's width, and the label is fixed to
        // that size rounded up, so that no fraction of a pixel cuts off text.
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
        // The dialog takes the layout's size hint, and the user cannot resize it.
        column->setSizeConstraint(QLayout::SetFixedSize);
        ok->setFocus();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        QRect frame = frameGeometry();
        frame.moveCenter(screenArea().center());
        move(frame.topLeft());
    }
};

} // namespace

QString defaultApplicationTitle(const QString &programFileName)
{
    QString name = QFileInfo(programFileName).fileName();
    // Cuts at the first dot, not the last, then lowers all but the first letter: "KURS.TEST.EXE"
    // gives "Kurs".
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString applicationTitle()
{
    return defaultApplicationTitle(QCoreApplication::applicationFilePath());
}

void showMessage(const QString &text)
{
    MessageDialog dialog(text);
    dialog.exec();
}

void showErrorBox(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), errorBoxText(message),
                    QMessageBox::Ok);
    // By default QMessageBox guesses the format, so a message that looks like markup would be
    // rendered instead of shown as written.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void runHandler(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const Exception &error) {
        showErrorBox(error.message());
    } catch (const std::bad_alloc &) {
        showErrorBox(QStringLiteral("Out of memory"));
    }
}

} // namespace platform
