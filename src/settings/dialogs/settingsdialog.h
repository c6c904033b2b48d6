#pragma once
// What the three settings dialogs share: a modal, fixed-size window centred on its
// owner with a tab strip that shows one page at a time (Ctrl+Tab and Ctrl+Shift+Tab
// move through the tabs, wrapping around), OK, Cancel (also Esc) and Help (the topic
// of the visible page; F1 too).
//
// Checked fields: a field's check runs when the focus leaves it for another control of
// the dialog, also when the focus went to a message box or another window on the way,
// and OK runs the check of every field the user can reach (the one with the focus
// first) before it acts. A failed check shows its warning box, titled with the
// dialog's caption, and keeps the focus in the field (its page comes to the front).
// A field that is not shown (its page aside) is not checked. The buttons take no focus
// from a click; Cancel checks nothing.
#include "model/mainwindowservices.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class DialogUi;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class SettingsDialogHost;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(const QString& caption, SettingsDialogHost& host, DialogUi& ui, QWidget* parent);
    ~SettingsDialog() override;

    // Selects a start tab (1-based) when it is above 1 and names a tab.
    void selectStartTab(int tab);
    // Ctrl+Tab (forward) and Ctrl+Shift+Tab.
    void selectNextTab(bool backwards);
    int helpContextOfPage(int index) const;

    // Runs the check of a field as leaving it does; false when it failed (the focus is
    // back in the field).
    bool validateField(QWidget* field);
    // The check of the field that holds the focus, if it is a checked one.
    bool validateFocusedField();

signals:
    // The page of the selected tab is shown (after a click, Ctrl+Tab or a program's
    // selection).
    void pageShown(int index);

protected:
    // A page with its tab title and help context; the caller fills it.
    QWidget* addPage(const QString& title, int helpContext);
    // A check returns false with the message to show (an empty one shows nothing).
    using FieldCheck = std::function<bool(QString& message)>;
    // When the check of a field that is left runs: once the move of the focus is
    // handled (the check may change what the dialog shows), or at the move itself, so
    // that the click that moves the focus cannot change what the check looks at (it
    // then does not reach its target when the check fails).
    enum class CheckTime { AfterTheMove, AtTheMove };
    void addCheckedField(QWidget* field, FieldCheck check, CheckTime when = CheckTime::AfterTheMove);
    // Lays out tabs and buttons and fixes the size; call once the pages are filled.
    void finishLayout();
    // Fixes the size to the one the dialog needs with all these widgets shown, so it
    // keeps its size (and its buttons their place) whichever of them it shows later.
    void keepSizeOfLargestState(const QList<QWidget*>& shownSometimes);

    // A warning box titled with the caption, OK only.
    void warn(const QString& text);
    // The main window applies the saved options; a failure there is told (the
    // options are taken all the same).
    void applyToWindow();
    // Told when the store could not keep the options of an OK.
    static const QString kOptionsNotSaved;
    // A warning question with OK and Cancel, Cancel the default.
    MessageAnswer askOkCancel(const QString& text, int helpContext = 0);
    void showPageOf(QWidget* widget);
    // Selects the page of this index (0-based).
    void showPage(int index);
    // Puts the focus into a control (its page to the front) without checking the field
    // it leaves.
    void focusWithoutCheck(QWidget* widget);

    // OK clicked and the focused field passed its check.
    virtual void applyAndClose() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    SettingsDialogHost& m_host;
    DialogUi& m_ui;

private:
    struct Checked {
        QPointer<QWidget> field;
        FieldCheck check;
        CheckTime when = CheckTime::AfterTheMove;
    };
    const Checked* checkedFieldOf(QWidget* widget) const;
    // Shown on its page (whichever page is selected).
    bool isShown(const QWidget* field) const;
    bool isReachable(const QWidget* field) const;
    void onFocusChanged(QWidget* old, QWidget* now);
    void failedAtTheMove(QWidget* field, QWidget* target, const QString& message);
    void okClicked();
    void helpClicked();

    // ---- controls (object names as in the comments) ----------------------------------
    QTabWidget* m_tabs = nullptr;          // tbsOptions
    QPushButton* m_okButton = nullptr;     // cmdOK
    QPushButton* m_cancelButton = nullptr; // cmdCancel
    QPushButton* m_helpButton = nullptr;   // cmdHelp

    QList<Checked> m_checked;
    QList<int> m_helpContexts;
    bool m_validating = false;
    bool m_filterInstalled = false;
    // The checked field that holds the focus, or held it last while the focus went to
    // another window (a message box); empty while another control has it.
    QPointer<QWidget> m_fieldWithFocus;
    // A widget whose click is kept from it (its press took the focus from a field whose
    // check then failed).
    QPointer<QWidget> m_clickKeptFrom;
};
