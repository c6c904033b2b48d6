#pragma once
// The script side of the documentation and script area: the script editor with its
// title, lock, popup menu, keys, clipboard operations and line marks; the panel of
// the external editor beside it; and the parts it owns: the output pane that scripts
// fill (SetUserOutput), the script file commands, the external editor and the Find
// dialog. It sees the main window as PaneHost.
//
// The editor holds the one script of the program. It is editable only while the
// script is idle and no external editor is in use; otherwise it is a grey viewer.
//
// What the script host uses while a script runs: text() when the run starts (after
// syncFromExternalEditor), setScriptEditorLock() at the start and end of a run, and
// SelectLineInScriptEditor() to mark the current or failing line (marked) and to
// take the mark away again.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class CommonDialog;
class EditorDesktop;
class ExternalScriptEditor;
class FileDropFilter;
class FrmFindInScriptEditor;
class PaneHost;
class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QTabBar;
class QWidget;
class ScriptFileCommands;
class ScriptOutputPane;

class ScriptEditorPane : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 520000;

    // The Script page goes into stack at index 1, the Output page at index 2; the tab
    // strip gets the Output tab while there is output. desktop: what the external
    // editor's keys and activation use (nullptr: xdotool).
    ScriptEditorPane(PaneHost& host, QStackedWidget* stack, QTabBar* tabs, EditorDesktop* desktop = nullptr);
    ~ScriptEditorPane() override;

    ScriptOutputPane& output() const { return *m_output; }
    ScriptFileCommands& files() const { return *m_files; }
    // Made with the first use while the window serves a run.
    ExternalScriptEditor& externalEditor();

    // TN.SetUserOutput: plain text in the communication windows' font size; an empty
    // text removes the Output tab (ScriptOutputPane::SetUserOutput).
    void SetUserOutput(const QString& text, bool isRtf, bool append, bool fromFile);

    // ---- the script text --------------------------------------------------------------
    // Every line ended by CR LF as in the script file (the last one as typed).
    QString text() const;
    // Replaces text and formatting; any line end is taken.
    void setText(const QString& text);

    // ---- state and title ----------------------------------------------------------------
    // "Script Editor for name.pts", "Script Viewer ..." with the external editor.
    const QString& title() const { return m_title; }
    // Title, panel, colour and read-only state from the script state and the option.
    void setScriptEditorLock();
    bool locked() const;
    // No focus and no keys while the keyboard console is on.
    void setConsoleMode(bool consoleOn);
    // Files dropped on the editor go to the window; other drops the editor keeps.
    void takeFileDrops(FileDropFilter& drops);
    // The run's objects are going.
    void detach();

    // ---- lines ----------------------------------------------------------------------------
    // Shows the script and selects its line lineNumber (1-based, without its line end);
    // marked shows it bold, unmarked takes the mark away and leaves the caret at the
    // line's end. Below 1 only the selection is collapsed.
    void SelectLineInScriptEditor(int lineNumber, bool marked);
    // The 1-based line of the caret.
    int calcLineNoFromSelection() const;
    // The line marked bold (0: none).
    int markedLine() const { return m_markedLine; }

    // ---- editing ----------------------------------------------------------------------------
    void scriptWindowSelectAll();
    void scriptWindowCopy();
    void scriptWindowCut();
    void scriptWindowPaste();
    void scriptWindowDelete();
    void updateScriptPopupMenu();
    // The Find dialog, non-modal; replace shows its replace row.
    void showScriptFindReplace(bool replace);
    FrmFindInScriptEditor* findDialog() const { return m_findDialog; }
    // The key handling while the script is idle: the key code left (0 when swallowed).
    int rtfScript_KeyDown(int keyCode, int shift);
    // A character typed (the editor inserts it itself).
    void rtfScript_KeyPress(int keyAscii);

    // ---- commands of the pane -------------------------------------------------------------
    // The command key ScriptOpenExtEditor: with the external editor in use and no
    // script running, the script counts as modified and goes to the editor.
    void ScriptOpenExtEditor();
    // Stops communication and a script, then, with communication stopped, the modal
    // configuration dialog of the external editor.
    void showScriptEditorConfig();
    // Before a run: the external editor's changes come in (only with it in use).
    bool syncFromExternalEditor();

    // ---- for tests --------------------------------------------------------------------------
    // The file dialog of the file commands (nullptr: the program's).
    void setCommonDialog(CommonDialog* dialog);
    // How the configuration dialog runs (default: exec).
    std::function<void(QDialog&)> runDialog;

signals:
    void titleChanged(const QString& title);
    // The Save Script items follow it.
    void scriptModifiedChanged(bool modified);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ExternalHost;

    int scriptState() const;
    bool externalEditorInUse() const;
    void setTitle(const QString& title);
    void showPopup(const QPoint& globalPosition);
    void popupAction(void (ScriptEditorPane::*command)());
    void replaceSelection(const QString& text);
    void showTempEditorFile(const QString& fileName);
    // The external-editor panel is as high as its wrapped texts need.
    void fitExternalEditorPanel();

    PaneHost& m_host;
    QTabBar* m_tabs;
    QString m_title;
    int m_markedLine = 0;
    std::unique_ptr<ScriptOutputPane> m_output;
    std::unique_ptr<ScriptFileCommands> m_files;
    std::unique_ptr<ExternalHost> m_externalHost;
    EditorDesktop* m_desktop;
    std::unique_ptr<ExternalScriptEditor> m_externalEditor;
    FrmFindInScriptEditor* m_findDialog = nullptr;

    // ---- controls (object names in the comments) ----------------------------------------------
    QWidget* m_page = nullptr;          // scriptPage: the Script tab, editor and panel
    QPlainTextEdit* m_editor = nullptr; // rtfScript
    // picExtEditor: the external editor's panel with its links lblClickOpenExtEditor and
    // labClickConfigExtEditor, and the copy the editor works on (labTempFileCaption,
    // labTempEditorFile).
    QWidget* m_externalPanel = nullptr;
    QLabel* m_tempFileCaption = nullptr;
    QLabel* m_tempFile = nullptr;
    // The popups mnuScriptPopup and, with the external editor, mnuScriptPopExtEdit; their
    // items mnuScriptPopCut, ...
    QMenu* m_popup = nullptr;
    QMenu* m_externalPopup = nullptr;
    QAction* m_popupCut = nullptr;
    QAction* m_popupCopy = nullptr;
    QAction* m_popupPaste = nullptr;
    QAction* m_popupDelete = nullptr;
    QAction* m_popupSelectAll = nullptr;
    QAction* m_popupSave = nullptr;
    // While a popup is open; its editing items act only then.
    bool m_popupOpen = false;
};
