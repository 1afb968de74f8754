#pragma once

class QObject;

namespace platform {

// Lets assistive technology read our own drawn controls: labels speak the text they draw,
// the message box is an alert.
void installAccessibility();

// Changes of the window's name (its caption) are not announced: a countdown in the caption
// would otherwise be read out every second. The name itself stays readable on request.
void silenceNameChanges(QObject *window);

} // namespace platform
