// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Accessibility.h"

#include "Announcer.h"
#include "Label.h"
#include "Panel.h"

#include <QAccessibleWidget>
#include <QMetaClassInfo>
#include <QSet>

namespace widgets {

namespace {

// Gives widgets their roles for assistive technology and filters the events sent to it. Qt calls
// accessibleFactory with an object's own class name, then with those of its base classes, until an
// interface comes back. registerMainWindow puts a window into a shared set, which the factory
// reads to give it the window role and filterUpdates reads to drop its name changes.
class LabelAccessible final : public QAccessibleWidget
{
public:
    explicit LabelAccessible(QWidget *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const Label *>(widget())->spokenText();
        return QAccessibleWidget::text(t);
    }
};

QSet<const QObject *> &mainWindows()
{
    static QSet<const QObject *> objects;
    return objects;
}

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String(Label::staticMetaObject.className()))
        return new LabelAccessible(widget);
    if (className == QLatin1String(Announcer::staticMetaObject.className()))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    if (className == QLatin1String(Panel::staticMetaObject.className()))
        return new QAccessibleWidget(widget, QAccessible::Pane);
    // Widgets of the layers above declare their role rather than being known here.
    const QMetaObject *meta = object->metaObject();
    const int roleInfo = meta->indexOfClassInfo(accessibleRoleInfo);
    // Answers only to the object's own class name, so before its base classes are tried; a role
    // declared in a base class counts too, as indexOfClassInfo also looks there.
    if (roleInfo >= 0 && className == QLatin1String(meta->className()) &&
        qstrcmp(meta->classInfo(roleInfo).value(), alertRole) == 0)
        return new QAccessibleWidget(widget, QAccessible::AlertMessage);
    if (mainWindows().contains(object) &&
        className == QLatin1String(object->metaObject()->className()))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

// Stays null when no handler was installed before ours.
QAccessible::UpdateHandler previousHandler = nullptr;

void filterUpdates(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::NameChanged && mainWindows().contains(event->object()))
        return;
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    // No handler was there before ours: let Qt hand the event to the platform.
    QAccessible::installUpdateHandler(nullptr);
    // With filterUpdates still installed, this call would come back to it without end.
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(filterUpdates);
}

} // namespace

void installAccessibility()
{
    // Done once: a second round would store filterUpdates as its own previousHandler, and it would
    // then call itself without end.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        previousHandler = QAccessible::installUpdateHandler(filterUpdates);
        return true;
    }();
    (void)installed;
}

void registerMainWindow(QWidget *window)
{
    installAccessibility();
    mainWindows().insert(window);
    // Only the address is used, as the window is already being destroyed; left in the set, it
    // could match a later object at the same address.
    QObject::connect(window, &QObject::destroyed,
                     [](QObject *gone) { mainWindows().remove(gone); });
}

} // namespace widgets
