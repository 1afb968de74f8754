#pragma once

#include <QObject>
#include <QSet>

namespace platform {

// A key held down acts once. Its auto-repeated presses never reach a button, an option or a
// box, whichever window has the focus, so a held Enter answers one question, not the whole
// test, and cannot close the result box unread. A box that opens while a key is down
// ignores that key until it is released and pressed again. Text fields still repeat the
// keys that edit their text.
//
// X servers differ in how they report a held key: with detectable auto-repeat there is one
// release at the end and the repeated presses carry no repeat mark, so a press of a key
// already down counts as a repeat too.
class HeldKeys final : public QObject
{
    Q_OBJECT
public:
    // Installs the filter on the application, once.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit HeldKeys(QObject *parent) : QObject(parent) {}

    QSet<quint64> m_down;
};

} // namespace platform
