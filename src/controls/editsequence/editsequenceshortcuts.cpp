/*
 * Builds the shared table on first use, already passed through resetUserShortcuts.
 */
#include "editsequenceshortcuts.h"

ControlCharShortcutTable& editorShortcutTable()
{
    static ControlCharShortcutTable table = [] {
        ControlCharShortcutTable t;
        resetUserShortcuts(t);
        return t;
    }();
    return table;
}
