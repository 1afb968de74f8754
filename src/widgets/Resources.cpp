// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Resources.h"

#include <QResource>

// Q_INIT_RESOURCE names a function of the global namespace, so it cannot stand inside ours.
static void initAssets()
{
    Q_INIT_RESOURCE(kurstest_assets);
}

namespace widgets {

void loadResources()
{
    static const bool done = [] {
        initAssets();
        return true;
    }();
    (void)done;
}

} // namespace widgets
