// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace widgets {

// Registers the compiled-in resources (picture, icon, font); safe to call again.
void loadResources();

} // namespace widgets
