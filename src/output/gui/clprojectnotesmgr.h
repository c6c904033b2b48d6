#pragma once
// ClProjectNotesMgr: the project's free documentation on one rich-text box, and the
// documentation file (".ptn" beside the project file) that keeps it. The general
// project notes are held here; the text of each Send and Receive Sequence lives in
// its record (documentation, RTF). One instance per documentation box: the main
// window's (which also reads and writes the file) and one per sequence dialog.
//
// A subject is a pair (ActionId, EventId): ActionId in 0..sendSeqCount-1 selects
// that Send Sequence, else EventId in 0..receiveSeqCount-1 that Receive Sequence,
// else the project notes.
//
// The file is one RTF document: an underlined marker line, the notes, and for
// every sequence an underlined heading line with its list index and name followed
// by its text. Reading finds the headings by text (letter case aside), so a file
// that no longer fits the lists leaves the unmatched sections in the notes. A text
// that itself holds "|~~~~ TRAVINEL" is written with a zero-width space after the
// "|~~~~", so it cannot end its section, and reads back without it.
//
// UI thread only.
#include "model/optionvalues.h"

#include <QString>
#include <QTextCharFormat>

#include <functional>

class QTextDocument;
class QTextEdit;
class SequenceLists;

class ClProjectNotesMgr {
public:
    // Placeholders of NotepadReset.
    enum NoteInfo : int {
        NOTE_EDITABLE = 1,
        NOTE_NEW_SEQUENCE = 2,
        NOTE_LOCKED = 3,
    };
    static constexpr int kMaxLength = 520000;

    static const QString kProjectMarker;   // "|~~~~ TRAVINEL PROJECT DOCUMENTATION"
    static const QString kSendHeading;     // "|~~~~ TRAVINEL SEND SEQUENCE INDEX="
    static const QString kReceiveHeading;  // "|~~~~ TRAVINEL RECEIVE SEQUENCE INDEX="
    static const QString kSectionStart;    // "|~~~~ TRAVINEL"
    // The font written into the file; the screen shows the system's general font.
    static const QString kDocumentFontName; // "Calibri"

    // Whether the project has unsaved changes, and marking it modified.
    struct ProjectState {
        std::function<bool()> projectModified;
        std::function<void()> enableSave;
    };

    // lists and options outlive the manager.
    ClProjectNotesMgr(SequenceLists& lists, const UserOptions& options, ProjectState state = {});

    // RTF of the whole file as last loaded or compiled; empty when there is nothing.
    QString rtfDocFileContents;
    // The project notes (RTF, or plain text from a file of another program).
    QString rtfDocNotepadPart;

    // Binds the box (not owned), then NotepadReset(1).
    void SetRtfControl(QTextEdit* docBox);
    QTextEdit* docBox() const { return m_docBox; }

    // The box's RTF for storing; empty when IsEmpty. Surplus blank lines at the ends of
    // the box go first.
    QString getRtfContents();
    // Composes the file in the buffer and writes it atomically, or deletes an existing
    // file when there is no documentation. False on any failure (the old file stays).
    bool SaveRTFContents(QTextDocument& rtfBuffer, const QString& docfilePath);
    // The file's content in the buffer: unchanged from rtfDocFileContents while the
    // project is not modified, else built anew from the notes and sequence texts.
    bool compileDocFileContents(QTextDocument& rtfBuffer);
    // Empties the notes, the file contents and every sequence's text.
    void clearDocumentation();
    // A missing file: no documentation (notes and file contents empty), the locked
    // placeholder, true. Otherwise the file is read and split into notes and sequence
    // texts, the offsets being the numbers of sequences in front of the file's own; the
    // notes are shown. False, with nothing changed, when the file cannot be read or is
    // no RTF.
    bool LoadRTFContents(QTextDocument& rtfBuffer, const QString& docfilePath, int actionIdStartOffset,
                         int eventIdStartOffset);
    // Splits rtfDocFileContents into the notes and the texts of the sequences whose
    // headings are found; sequences without a heading keep their text.
    void rtfFileExtractContents(QTextDocument& rtfBuffer, int actionIdStartOffset, int eventIdStartOffset);

    // Empties the box, shows the placeholder (selected) in the default format.
    void NotepadReset(int noteInfo);
    // Removes a placeholder before typing.
    void clearDefaultText();
    // The placeholder of the lock state in an empty box.
    void adjustDefaultText(bool hasEditLock);
    // True when the box holds nothing but placeholders, blanks, tabs and line breaks.
    bool IsEmpty() const;

    void NotepadSelectAll();
    // The selection to the clipboard as plain text and RTF; the plain text also
    // becomes the sequence clipboard, read in the shown window's representation.
    void NotepadCopy();
    void NotepadDelete();
    void NotepadCut();
    // Rich text, else plain text from the clipboard replaces the selection (also in a
    // read-only box); the project is then modified.
    void NotepadPaste();
    // The default format for the selection (and for typing).
    void SetDefaultFont();

    // Shows a subject's text, or the placeholder of the lock state when it is blank.
    void readRtfFromSequence(bool hasEditLock, int ActionId, int EventId);
    // Stores the box into a subject.
    void writeRtfToSequence(int ActionId, int EventId);
    // "Send Sequence Index 2 : name", "Receive Sequence Index 0 : name", or "".
    QString getSequenceDocLabel(int ActionId, int EventId) const;

    // The system's general font at the communication font size, plain, default colour.
    QTextCharFormat defaultCharFormat() const;
    static QString placeholderText(int noteInfo);
    // The size of the default font (DispFontSize, 6..32).
    int defaultFontSize() const;

private:
    QString* subjectText(int ActionId, int EventId);
    bool isSendIndex(int index) const;
    bool isReceiveIndex(int index) const;
    void appendDocHeading(QTextDocument& buffer, const QString& text);
    void resetDocBuffer(QTextDocument& buffer);
    QString getDocSectionHeading(int sendIndex, int receiveIndex, int sendOffset, int receiveOffset) const;
    void showDocTextOrPlaceholder(bool hasEditLock, const QString& text);
    void trimDocBlankLines(QTextDocument& document);
    // The RTF of a stored text after trimming its blank lines; empty when only blank.
    QString normalizedText(QTextDocument& buffer, const QString& text);
    QString documentRtf(const QTextDocument& document, int from = 0, int to = -1) const;
    void enableSave();

    SequenceLists& m_lists;
    const UserOptions& m_options;
    ProjectState m_state;
    QTextEdit* m_docBox = nullptr;
};
