#pragma once
// Loaders and savers of the user option groups (the records are in
// model/optionvalues.h), one section of the options store each.
// Loaders read every key on its own: an absent key gives its default, a text
// that does not convert keeps the value held before, then the range rules apply.
#include "core/shortcuts.h" // kDefaultUserShortcuts
#include "model/optionvalues.h"
#include "settings/commsettingsstore.h"

#include <QString>

#include <array>

class SettingsStore;

// The built-in HTML log templates.
QString defaultHtmlLogHeaderTemplate();
QString defaultHtmlLogFooterTemplate();
QString defaultHtmlLogDataElementTemplate();
void setDefaultHtmlTemplates(LogFileOptions& options);

void loadPaths(const SettingsStore& store, PathOptions& options);
void savePaths(SettingsStore& store, const PathOptions& options);
void loadScriptEditorSettings(const SettingsStore& store, ScriptEditorOptions& options);
void saveScriptEditorSettings(SettingsStore& store, const ScriptEditorOptions& options);
void loadTextSetup(const SettingsStore& store, TextSetupOptions& options);
void saveTextSetup(SettingsStore& store, const TextSetupOptions& options);
void loadColors(const SettingsStore& store, ColorOptions& options);
void saveColors(SettingsStore& store, const ColorOptions& options);
void loadStampSettings(const SettingsStore& store, StampOptions& options);
void saveStampSettings(SettingsStore& store, const StampOptions& options);
void loadLogFileSettings(const SettingsStore& store, LogFileOptions& options);
void saveLogFileSettings(SettingsStore& store, const LogFileOptions& options);
void loadUserShortcuts(const SettingsStore& store, EditOptions& options);
void saveUserShortcuts(SettingsStore& store, const EditOptions& options);
void loadExpertOptions(const SettingsStore& store, ExpertOptions& options);
void saveExpertOptions(SettingsStore& store, const ExpertOptions& options);
