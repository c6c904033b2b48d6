#pragma once
// What the settings dialogs need of the main window. Every member does nothing by
// default (a window that shows nothing); the main window overrides them.
class QWidget;

class SettingsDialogHost {
public:
    virtual ~SettingsDialogHost() = default;
    // The window the dialogs are centred on and owned by; nullptr for none.
    virtual QWidget* dialogOwner() { return nullptr; }
    // Re-applies the options to the window (after the Options and Expert Options OK).
    virtual void updateAfterOptionsChanged() {}
    // The project counts as modified (after the Project Settings OK).
    virtual void EnableSave() {}
    // The display may try again after the user changed the display options.
    virtual void clearDisplayOverload() {}
    // Opens the help topic of a context id.
    virtual void showHelpTopic(int contextId) { (void)contextId; }
};
