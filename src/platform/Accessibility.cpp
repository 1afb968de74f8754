/*
 * Tells assistive technology how to read labels and message dialogs, and holds back name-change
 * announcements for chosen objects. Installing puts a factory and an update handler into Qt's
 * accessibility layer. The factory builds the interfaces; the handler drops NameChanged events of
 * registered objects and passes the rest to the handler that was there before, or to Qt.
 */
#include "Accessibility.h"

#include "Label.h"
#include "MessageDialog.h"

#include <QAccessibleWidget>
#include <QSet>

namespace platform {

namespace {

class LabelAccessible final : public QAccessibleWidget
{
public:
    explicit LabelAccessible(QWidget *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const Label *>(widget())->displayText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String(Label::staticMetaObject.className()))
        return new LabelAccessible(widget);
    if (className == QLatin1String(MessageDialog::staticMetaObject.className()))
        return new QAccessibleWidget(widget, QAccessible::AlertMessage);
    // Null lets Qt go on to its other factories and built-in interfaces.
    return nullptr;
}

QSet<const QObject *> &silenced()
{
    static QSet<const QObject *> objects;
    return objects;
}

QAccessible::UpdateHandler previousHandler = nullptr;

void filterUpdates(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::NameChanged && silenced().contains(event->object()))
        return;
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    // No handler was there before ours: let Qt hand the event to the platform.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(filterUpdates);
}

} // namespace

void installAccessibility()
{
    // The static initialiser runs once, so a second call cannot save filterUpdates as its own
    // previous handler, which would recurse without end.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        previousHandler = QAccessible::installUpdateHandler(filterUpdates);
        return true;
    }();
    (void)installed;
}

void silenceNameChanges(QObject *window)
{
    installAccessibility();
    silenced().insert(window);
    // The pointer must leave the set with its object, or a new object at the same address would be
    // silenced too.
    QObject::connect(window, &QObject::destroyed, [](QObject *gone) { silenced().remove(gone); });
}

} // namespace platform
