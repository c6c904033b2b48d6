/*
 * Keeps a sequence, a Send and a Receive record and a comparison text in step for each copy, so
 * that a paste can tell an own copy from foreign text. Each way in fills all four members; the
 * record copies also write the system clipboard, while text and editor copies leave it alone.
 * Recognition rests on clipboardCopyText being equal to the system clipboard's plain text, so it
 * is set last on each path.
 */
#include "sequenceclipboard.h"

#include "desktopservices.h"
#include "representation.h"
#include "sequencelimits.h"

#include <algorithm>

namespace {

constexpr qsizetype kMaxNameLength = 255;

// The caller must store the same text in clipboardCopyText, or holdsOwnCopy will not recognise the
// copy.
void putOnSystemClipboard(const QString& text)
{
    clearClipboard();
    setClipboardText(text, CF_PLAINTEXT);
}

} // namespace

void SequenceClipboard::setSequenceClipboard(int representation)
{
    sendSeq_resetElement(clipboardSendRecord);
    clipboardSendRecord.sequence.copyFrom(clipboardSequence);
    receiveSeq_resetElement(clipboardReceiveRecord);
    clipboardReceiveRecord.sequence.copyFrom(clipboardSequence);
    // This regenerated text is only a default: takeCopiedText and getSequenceClipboardFromEditor
    // replace it with the text that was really copied.
    clipboardCopyText = clipboardSequence.getClipboardText(representation);
}

void SequenceClipboard::takeCopiedText(const QString& text, int representation)
{
    // What the parser makes of the text is the copy, whatever it had to leave out.
    ClSequence parsed;
    parsed.parseText(representation, text, SequenceLimits::maximumSequenceLen());
    clipboardSequence = parsed;
    setSequenceClipboard(representation);
    // Must follow setSequenceClipboard, which overwrites the member. The regenerated text can
    // differ from the source in spacing or dropped tokens, and the comparison with the system
    // clipboard would then fail.
    clipboardCopyText = text;
}

void SequenceClipboard::copySendRecord(const SendSequenceRecord& record, int representation)
{
    // A local copy, since record may refer to a clipboard record that is rewritten below.
    const SendSequenceRecord source(record);
    const QString text = source.sequence.getClipboardText(representation);
    clipboardSendRecord = source;
    // Reset first, so that fields without a counterpart in the Send record do not survive from an
    // earlier copy.
    receiveSeq_resetElement(clipboardReceiveRecord);
    clipboardReceiveRecord.name = source.name;
    clipboardReceiveRecord.sequence.copyFrom(source.sequence);
    clipboardReceiveRecord.checksumSpec = source.checksumSpec;
    clipboardReceiveRecord.documentation = source.documentation;
    clipboardReceiveRecord.checksumValidation = 0;
    clipboardSequence.copyFrom(source.sequence);
    putOnSystemClipboard(text);
    clipboardCopyText = text;
}

void SequenceClipboard::copyReceiveRecord(const ReceiveSequenceRecord& record, int representation)
{
    const ReceiveSequenceRecord source(record);
    const QString text = source.sequence.getClipboardText(representation);
    clipboardReceiveRecord = source;
    sendSeq_resetElement(clipboardSendRecord);
    // The Send record gets the name too, which is why getClipboardSequenceName can look there
    // alone after either kind of copy.
    clipboardSendRecord.name = source.name;
    clipboardSendRecord.sequence.copyFrom(source.sequence);
    clipboardSendRecord.checksumSpec = source.checksumSpec;
    clipboardSendRecord.documentation = source.documentation;
    clipboardSequence.copyFrom(source.sequence);
    putOnSystemClipboard(text);
    clipboardCopyText = text;
}

bool SequenceClipboard::holdsOwnCopy() const { return getClipboardText(CF_PLAINTEXT) == clipboardCopyText; }

QString SequenceClipboard::getClipboardSequenceName() const
{
    // Read once, so the text that is compared is also the text that is returned.
    const QString text = getClipboardText(CF_PLAINTEXT);
    if (text == clipboardCopyText && !clipboardSendRecord.name.isEmpty())
        return clipboardSendRecord.name;
    return text;
}

void SequenceClipboard::putSequenceClipboardToEditor(EditSequenceClipboard& editor) const
{
    editor.SetSequenceClipboard(clipboardSequence.IntSequence(), clipboardCopyText);
}

void SequenceClipboard::getSequenceClipboardFromEditor(EditSequenceClipboard& editor, int representation)
{
    SequenceArray codes;
    QString comparison;
    editor.GetSequenceClipboard(codes, comparison);
    // Read into a scratch sequence first: a bad code ends in an internal error and
    // must leave the clipboard as it was.
    ClSequence taken;
    taken.setSequence(codes);
    // Returning here keeps the records with their names and documentation; going on would reset
    // them for a sequence that has not changed.
    if (taken.isEqual(clipboardSequence))
        return;
    clipboardSequence = taken;
    setSequenceClipboard(representation);
    clipboardCopyText = comparison;
}

QString nameFromText(const QString& text)
{
    // In a text of 300 characters with a high surrogate at index 254, end drops from 255 to 254
    // and the whole pair is left out. A text that fits completely is not shortened.
    qsizetype end = std::min(text.size(), kMaxNameLength);
    // Never leave half of a surrogate pair behind.
    if (end > 0 && end < text.size() && text[end - 1].isHighSurrogate())
        --end;
    // A control character at the very start gives an empty name.
    for (qsizetype i = 0; i < end; ++i) {
        if (charToByteValue(text[i]) < 32)
            return text.left(i);
    }
    return text.left(end);
}
