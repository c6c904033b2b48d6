#pragma once
// What the Edit Send Sequence and Edit Receive Sequence dialogs share: one record of
// a sequence list at a time, edited in place, with the blank record behind the last
// one for a new sequence; "<" and ">" move between records and ask before unapplied
// changes are dropped; OK, Apply, Cancel (also Esc), Delete and Help; Enter on the
// blank record stores it and starts the next one; the sequence editor with its edit
// mode, which the main window's lists follow; the checksum page with its preview;
// the documentation box of the record; the link to the shortcut options.
//
// The record counts as modified exactly while Apply is enabled, and the
// documentation box is enabled exactly while the record has a name or a stored
// sequence. A variant supplies its list, its fields and pages, its part of loading
// and applying, its delete question and its help topic.
//
// Modal, owned by the main window; UI thread only.
#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <utility>

class ClChecksumCalc;
class ClickLabel;
class ClProjectNotesMgr;
class ClSequence;
class EditSequence;
class EditSequenceMessages;
class FormKeyPreview;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;
class QVBoxLayout;
class SequenceDialogHost;
class SequenceLists;
enum class DialogAnswer;
enum class DialogButtons;

class SequenceDialogFrame : public QDialog {
    Q_OBJECT
public:
    ~SequenceDialogFrame() override;

    // ---- state -------------------------------------------------------------------------------
    // The record shown: the shared dialog index of the list (count: the blank record).
    int currentIndex() const;
    bool isModified() const;
    bool isLoading() const { return m_isLoading; }
    ClProjectNotesMgr& notesMgr() { return *m_notesMgr; }
    // "VIS" while the documentation box's popup is open; its editing entries act only then.
    QString notePopupTag() const { return m_notePopupTag; }
    // Runs the documentation popup; the default executes it at the position. Tests
    // replace it to trigger entries while it is "open".
    using PopupRunner = std::function<void(QMenu& menu, const QPoint& globalPos)>;
    void setPopupRunner(PopupRunner runner) { m_popupRunner = std::move(runner); }

    // ---- what the buttons and keys do ------------------------------------------------------
    void showCurrentSequence();
    void loadSequence(int index);
    // Controls into the record and the list pane; false when a check failed, the user
    // cancelled or the list is full (nothing stored, the dialog keeps what was typed).
    virtual bool applyChanges() = 0;
    // Settles unapplied changes before the record is left; false: stay.
    bool confirmApplyChanges();
    bool hasContent() const;
    void markModified();
    void updateNotesState();
    void updateChecksumPreview();
    void updateUserShortcuts();
    // The form's own key handling, seen before the focused control: true when the key
    // was consumed (Enter on the blank record, Esc).
    bool formKeyPress(int keyAscii);

signals:
    // After every change of the sequence lists made here (Find follows them).
    void listsChanged();

protected:
    // The object names of the controls that differ between the variants.
    struct ControlNames {
        QString index;   // the record's index
        QString name;    // the name box
        QString actions; // the tabs of the third section
    };
    SequenceDialogFrame(SequenceDialogHost& host, const QString& caption, const ControlNames& names,
                        const QString& actionSectionTitle, int helpContext, QWidget* parent);

    // ---- what a variant supplies -------------------------------------------------------------
    virtual int& dialogIndex() = 0;
    virtual int listCount() const = 0;
    virtual void clampIndex(int& index) const = 0;
    virtual QString recordName(int index) const = 0;
    virtual const ClSequence& recordSequence(int index) const = 0;
    virtual QString recordChecksumSpec(int index) const = 0;
    // Load step 7: the variant's own set-up.
    virtual void variantSetUp() {}
    // Loading: the variant's fields (before the checksum text), the fields after it,
    // and its closing steps.
    virtual void loadVariantFields(int index) = 0;
    virtual void loadVariantAfterChecksum(int index) = 0;
    // The record's documentation into the box (unlocked).
    virtual void readDocumentation(int index) = 0;
    virtual QString deleteQuestion(int index) = 0;
    virtual void deleteRecord(int index) = 0;

    // ---- for the variants ------------------------------------------------------------------
    // The third section's tab strip: a page per tab; the last one is the checksum page,
    // with `beside` (may be nullptr) to the right of the checksum box.
    QWidget* addPage(const QString& title);
    void addChecksumPage(QWidget* beside);
    // The function and matching characters the sequence editor takes.
    void setSpecialCharactersAllowed(const QString& characters);
    // Load steps 1 to 6 and 8 to 9 around variantSetUp; the variant's constructor calls
    // it once its pages exist.
    void formLoad();
    // The first activation; again after the Options dialog opened from here.
    void formActivate();

    // The name as typed.
    QString typedName() const;
    ClSequence editorSequence() const;
    // The checksum specification as stored: empty when the line names no algorithm,
    // else the text as typed.
    QString checksumSpecToStore();
    QString documentationToStore();
    // A sequence as the main window's lists show it.
    QString listText(const ClSequence& sequence) const;
    // The blank record was stored: it is a stored record now.
    void blankRecordStored();
    void notifyListsChanged();
    DialogAnswer ask(const QString& text, DialogButtons buttons, bool secondIsDefault, int helpContext = 0);
    void updateBackButton();
    void updateForwardButton();
    void setOkDefault(bool isDefault);
    // The variant's destructor calls it first: nothing reaches the dialog any more.
    void detachSignals();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void done(int result) override;

    SequenceDialogHost& m_host;
    SequenceLists& m_lists;
    QVBoxLayout* m_variantArea = nullptr;

private:
    void buildFrame(const ControlNames& names, const QString& actionSectionTitle);
    void buildDocumentation(QGroupBox* box);
    void orderPageFocus();
    void editModeClicked(int index);
    void cursorMoved(int cursorPosition);
    void cmdBack_Click();
    void cmdForward_Click();
    void cmdOK_Click();
    void cmdApply_Click();
    void cmdDelete_Click();
    void labClickShortcut_Click();
    void updateNotesMenu();
    void showNotePopup(const QPoint& globalPos);
    void notePopupEntry(void (ClProjectNotesMgr::*command)(), bool onlyWhileShown, bool modifies);
    bool rtfDocKeyDown(QKeyEvent* event);
    void rtfDocKeyPress();
    void checksumTextChanged();

    // ---- controls (object names as in the comments) ------------------------------------------
    QLabel* m_indexLabel = nullptr;              // ControlNames::index
    QPushButton* m_backButton = nullptr;         // cmdBack
    QPushButton* m_forwardButton = nullptr;      // cmdForward
    ClickLabel* m_shortcutLink = nullptr;        // labClickShortcut
    QLineEdit* m_nameBox = nullptr;              // ControlNames::name
    std::array<QRadioButton*, 4> m_editModes{};  // OptionEditMode0..3
    QLabel* m_cursorPosition = nullptr;          // labCursorPos
    EditSequence* m_editor = nullptr;            // EditSequence1
    QTabWidget* m_actionTabs = nullptr;          // ControlNames::actions
    QComboBox* m_checksumSpec = nullptr;         // comboChecksumSpec
    QLabel* m_checksumExample = nullptr;         // labChecksumExample
    QLabel* m_checksumExplained = nullptr;       // labChecksumExplained
    QTextEdit* m_documentation = nullptr;        // rtfDoc
    QMenu* m_notePopup = nullptr;                // mnuNotePopup
    QAction* m_noteCut = nullptr;                // mnuNoteCut
    QAction* m_noteCopy = nullptr;               // mnuNoteCopy
    QAction* m_notePaste = nullptr;              // mnuNotePaste
    QAction* m_noteDelete = nullptr;             // mnuNoteDelete
    QAction* m_noteSelectAll = nullptr;          // mnuNoteSelectAll
    QAction* m_noteDefaultFont = nullptr;        // mnuNoteDefaultFont
    QPushButton* m_deleteButton = nullptr;       // cmdDelete
    QPushButton* m_okButton = nullptr;           // cmdOK
    QPushButton* m_cancelButton = nullptr;       // cmdCancel
    QPushButton* m_applyButton = nullptr;        // cmdApply
    QPushButton* m_helpButton = nullptr;         // cmdHelp

    int m_helpContext = 0;
    bool m_isLoading = true;
    bool m_activated = false;
    bool m_inPreview = false;
    bool m_unloaded = false;
    QString m_notePopupTag;
    PopupRunner m_popupRunner;
    std::unique_ptr<ClChecksumCalc> m_checksumCalc;
    std::unique_ptr<ClProjectNotesMgr> m_notesMgr;
    std::unique_ptr<EditSequenceMessages> m_editorMessages;
    QWidget* m_checksumPage = nullptr;
    FormKeyPreview* m_keyPreview = nullptr;
};
