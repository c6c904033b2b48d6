/*
 * Keeps a fixed table of editor control texts and hands out a preset's name or its lines joined
 * into one text. The lines are in the form that ExternalScriptEditor reads: "path=" names the
 * program folder, and prefixes such as "open:" or "goto:" tell which action a line belongs to.
 * Lines that begin with a semicolon match no prefix and so act as comments.
 */
#include "scripting/externaleditorpresets.h"

#include <QStringList>

#include <array>

namespace {

// std::initializer_list refers to its array without owning it, so copying a Preset does not copy
// the lines; they live as long as the static table does.
struct Preset {
    const char* name;
    std::initializer_list<const char*> lines;
};

const std::array<Preset, 4>& presets()
{
    // The position in the table is the index callers pass, so a new entry in the middle renumbers
    // those after it. The size must follow the entries: with too few, the last presets would have
    // a null name.
    static const std::array<Preset, 4> all{{
        {"gedit (https://gedit-text-editor.org)",
         {"; gedit (https://gedit-text-editor.org)",
          "; Started as an instance of its own (--standalone), so that",
          "; Travinel knows when it ends; +LINE opens it at that line.",
          "; sendkeys and activate need xdotool on an X11 desktop.",
          "",
          "; set the folder of your editor's program, if needed (not required for gedit)",
          "path=",
          "",
          "; open the Travinel script at the current line",
          "open: gedit --standalone +%LINE% \"%FILE%\"",
          "",
          "; go to line number only: Ctrl+I asks gedit for the line",
          "goto: sendkeys ^i%LINE%~",
          "",
          "; save current temporary file (e.g. before starting a script)",
          "save: sendkeys ^s",
          "",
          "; close external editor application (it may still ask about unsaved text)",
          "close: endtask"}},
        {"Kate (https://kate-editor.org)",
         {"; Kate (https://kate-editor.org)",
          "; A new Kate for the script (--new), opened at the line (--line).",
          "; sendkeys and activate need xdotool on an X11 desktop.",
          "path=",
          "open: kate --new --line %LINE% \"%FILE%\"",
          "; (Ctrl+G asks Kate for the line)",
          "goto: sendkeys ^g%LINE%~",
          "save: activate",
          "save: sleep 100",
          "save: sendkeys ^s",
          "close: endtask"}},
        {"Geany (https://www.geany.org)",
         {"; Geany (https://www.geany.org)",
          "; A new Geany for the script (--new-instance), opened at the line (--line).",
          "; sendkeys and activate need xdotool on an X11 desktop.",
          "path=",
          "open: geany --new-instance --line=%LINE% \"%FILE%\"",
          "; (Ctrl+L asks Geany for the line)",
          "goto: sendkeys ^l%LINE%~",
          "save: activate",
          "save: sleep 100",
          "save: sendkeys ^s",
          "close: endtask"}},
        {"Visual Studio Code (https://code.visualstudio.com)",
         {"; Visual Studio Code (https://code.visualstudio.com)",
          "; --wait keeps the command running while the script's window is open,",
          "; so Travinel knows when it ends; --goto opens it at file:line.",
          "; Keys cannot reach its window through that command: switch on",
          "; File > Auto Save, so that Travinel gets your changes.",
          "path=",
          "open: code --new-window --wait --goto \"%FILE%:%LINE%\"",
          "goto: code --reuse-window --goto \"%FILE%:%LINE%\"",
          "; (endtask ends the waiting command; close the window in the editor)",
          "close: endtask"}},
    }};
    return all;
}

} // namespace

QString getExternalEditorPreset(int index, bool nameOnly)
{
    // No preset has an empty name, so a caller can list them by counting up from 0 until the
    // result is empty.
    if (index < 0 || index >= static_cast<int>(presets().size()))
        return QString();
    const Preset& preset = presets()[static_cast<size_t>(index)];
    if (nameOnly)
        return QString::fromUtf8(preset.name);
    QString text;
    // An empty string in the table becomes a blank line, as the line end is added to it too.
    for (const char* line : preset.lines)
        text += QString::fromUtf8(line) + QStringLiteral("\r\n");
    return text;
}
