#pragma once
// The control texts offered for editors found on Linux; each goes to a line in its own
// way.
#include <QString>

// Preset index (0 upwards): with nameOnly the name shown in the configuration dialog,
// else the control text (every line ended by CR LF). Empty for an index without a preset.
QString getExternalEditorPreset(int index, bool nameOnly);
