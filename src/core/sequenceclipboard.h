#pragma once
// The program's sequence clipboard. The system clipboard carries only text, which
// loses names, periods, answers, documentation and the special characters of ASCII
// text; so a copy also keeps the sequence and a Send and a Receive record made from
// it, together with the text it put on the system clipboard. While the system
// clipboard still shows that text, a paste takes the kept records; any other text is
// foreign and is parsed.
#include "listservices.h"
#include "sequencerecords.h"

#include <QString>

class SequenceClipboard {
public:
    // Makes clipboardSequence the content of both clipboard records (reset, then a
    // copy of the sequence) and records its clipboard text in the representation.
    void setSequenceClipboard(int representation);

    // A copy of text from a communication window, the script or the documentation:
    // the text (already on the system clipboard) is parsed in the representation and
    // becomes the clipboard sequence; the text itself is recorded as the copy's text.
    void takeCopiedText(const QString& text, int representation);

    // A copy from the Send (Receive) list: the record goes to the clipboard record of
    // its kind, the other kind takes its name, sequence, checksum specification and
    // documentation, and the sequence's clipboard text in the representation replaces
    // the system clipboard.
    void copySendRecord(const SendSequenceRecord& record, int representation);
    void copyReceiveRecord(const ReceiveSequenceRecord& record, int representation);

    // True while the system clipboard's plain text is the text of the last copy.
    bool holdsOwnCopy() const;

    // The system clipboard's text, or the name of the copied Send record while the
    // clipboard holds the own copy and that name is not empty.
    QString getClipboardSequenceName() const;

    // Hands the clipboard to an editor control, which keeps its own private copy.
    void putSequenceClipboardToEditor(EditSequenceClipboard& editor) const;
    // Takes the editor's private clipboard back: a sequence that differs from the
    // clipboard sequence becomes the clipboard (setSequenceClipboard in the
    // representation) with the editor's comparison text; an equal one changes nothing.
    void getSequenceClipboardFromEditor(EditSequenceClipboard& editor, int representation);

    ClSequence clipboardSequence;
    QString clipboardCopyText;
    SendSequenceRecord clipboardSendRecord;
    ReceiveSequenceRecord clipboardReceiveRecord;
};

// A sequence name made from text: its first 255 characters, cut before the first
// control character (code below 32).
QString nameFromText(const QString& text);
