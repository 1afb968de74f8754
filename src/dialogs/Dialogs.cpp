#include "Dialogs.h"

#include "MessageDialog.h"
#include "io/Errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <exception>
#include <new>

namespace platform {

QString defaultApplicationTitle(const QString &programFileName)
{
    QString name = QFileInfo(programFileName).fileName();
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
    } catch (const std::exception &error) {
        // Anything else escaping a slot would end the program; the class would lose the
        // attempt.
        showErrorBox(QString::fromUtf8(error.what()));
    }
}

} // namespace platform
