#pragma once

class QWidget;

namespace platform {

// Lets assistive technology read our own drawn controls: labels speak the text they draw,
// the message box is an alert.
void installAccessibility();

// The program's main window: a window to assistive technology, whose changes of name (its
// caption) are not announced, since a countdown in the caption would otherwise be read out
// every second. The name itself stays readable on request.
void registerMainWindow(QWidget *window);

} // namespace platform
