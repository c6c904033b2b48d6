#pragma once
// The control-character shortcut table of the editor library: one per process,
// shared by every editor, filled from the text the hosts pass to SetUserShortcuts.
// It is kept apart from the main program's table on purpose: the hosts hand it over
// whenever an editing dialog loads.
#include "core/shortcuts.h"

ControlCharShortcutTable& editorShortcutTable();
