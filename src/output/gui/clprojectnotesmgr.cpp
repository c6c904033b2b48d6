/*
 * Keeps the rich-text notes of a project and of its send and receive sequences, shows one of them
 * at a time in a text box, and stores them together in one RTF file. Showing and storing both ask
 * subjectText which string a pair of indices means. Saving joins the texts in a buffer under a
 * marker and heading lines, escaping look-alike marks inside them; loading takes the buffer apart
 * by searching for those headings, so the sequence lists must be filled first. rtfDocFileContents
 * keeps the whole file and is reused while the project is unmodified.
 */
#include "output/gui/clprojectnotesmgr.h"

#include "core/ansi.h"
#include "core/desktopservices.h"
#include "core/sequencelists.h"
#include "output/gui/richtextdocument.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

// These strings are part of the file format: loading finds the sections by them, so a changed one
// no longer matches existing files. kSectionStart is the common beginning of the other three,
// which lets one search find the next heading of either kind.
const QString ClProjectNotesMgr::kProjectMarker = QStringLiteral("|~~~~ TRAVINEL PROJECT DOCUMENTATION");
const QString ClProjectNotesMgr::kSendHeading = QStringLiteral("|~~~~ TRAVINEL SEND SEQUENCE INDEX=");
const QString ClProjectNotesMgr::kReceiveHeading = QStringLiteral("|~~~~ TRAVINEL RECEIVE SEQUENCE INDEX=");
const QString ClProjectNotesMgr::kSectionStart = QStringLiteral("|~~~~ TRAVINEL");
const QString ClProjectNotesMgr::kDocumentFontName = QStringLiteral("Calibri");

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Selected text from a QTextCursor has Unicode separators instead of line feeds, so these become
// line feeds first. The input must not contain CR LF already, or the result would have a doubled
// carriage return.
QString withCrLf(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), kCrLf);
    return text;
}

// characterCount includes the final paragraph mark, so an empty document counts 1 and ends at
// position 0.
int documentEnd(const QTextDocument& document) { return document.characterCount() - 1; }

void removeRange(QTextDocument& document, int from, int to)
{
    if (to <= from)
        return;
    QTextCursor cursor(&document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// The section marks inside the documentation texts: "|~~~~", any number of zero-width
// spaces and " TRAVINEL" (letter case aside). Writing adds one zero-width space to
// each, reading takes one away, so a text reads back as it was written and files
// without such marks (of older versions) read as before.
constexpr char16_t kMarkEscape = 0x200B;
// Joined, the two parts have to spell kSectionStart; otherwise the escaping would miss texts that
// the section search finds.
const QString kMarkStart = QStringLiteral("|~~~~");
const QString kMarkRest = QStringLiteral(" TRAVINEL");

// The marks in a piece of plain text that starts at document position base: the
// positions just behind their "|~~~~", the last first, each with the number of
// zero-width spaces that follow it.
QList<std::pair<int, int>> sectionMarksIn(QStringView text, int base)
{
    QList<std::pair<int, int>> marks;
    for (qsizetype at = text.indexOf(kMarkStart); at >= 0; at = text.indexOf(kMarkStart, at + 1)) {
        qsizetype rest = at + kMarkStart.size();
        while (rest < text.size() && text[rest] == QChar(kMarkEscape))
            ++rest;
        if (text.mid(rest).startsWith(kMarkRest, Qt::CaseInsensitive))
            marks.prepend({base + int(at + kMarkStart.size()), int(rest - at - kMarkStart.size())});
    }
    return marks;
}

// Escapes the marks between from and to; the new end of the range.
int escapeSectionMarks(QTextDocument& document, int from, int to)
{
    if (to <= from)
        return to;
    QTextCursor range(&document);
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    const auto marks = sectionMarksIn(range.selectedText(), from);
    // Working from the last mark back keeps the other positions valid: with marks at 5 and 40,
    // inserting at 5 first would move the second to 41.
    for (const auto& mark : marks) {
        QTextCursor cursor(&document);
        cursor.setPosition(mark.first);
        cursor.insertText(QString(QChar(kMarkEscape)));
    }
    return to + int(marks.size());
}

// Takes the escapes away between from and to (plainText: the document's plain text);
// the new end of the range.
int unescapeSectionMarks(QTextDocument& document, const QString& plainText, int from, int to)
{
    int removed = 0;
    for (const auto& [position, escapes] : sectionMarksIn(QStringView(plainText).mid(from, to - from), from)) {
        // Just one zero-width space goes, whatever their number: a text that had one itself was
        // written with two and gets its one back.
        if (escapes == 0)
            continue;
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        ++removed;
    }
    return to - removed;
}

bool onlyBlank(const QString& text)
{
    for (QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

} // namespace

ClProjectNotesMgr::ClProjectNotesMgr(SequenceLists& lists, const UserOptions& options, ProjectState state)
    : m_lists(lists), m_options(options), m_state(std::move(state))
{
}

// IsEmpty removes these same texts to recognise a box that holds no notes, so a placeholder put
// into the box has to come from here.
QString ClProjectNotesMgr::placeholderText(int noteInfo)
{
    switch (noteInfo) {
    case NOTE_EDITABLE:
        return QStringLiteral("(Add your documentation here)");
    case NOTE_NEW_SEQUENCE:
        return QStringLiteral("(Define your data sequence at '1 - Name' and '2 - Sequence' above. Then use this box "
                              "to add some useful documentation.)");
    case NOTE_LOCKED:
        return QStringLiteral("(Click Lock symbol to allow editing and add documentation here)");
    default:
        return {};
    }
}

// A size of 0 or less gives 10; others are kept within 6 to 32, so 4 becomes 6 and 40 becomes 32.
int ClProjectNotesMgr::defaultFontSize() const
{
    const int size = m_options.textSetup.DispFontSize;
    return size <= 0 ? 10 : std::clamp(size, 6, 32);
}

QTextCharFormat ClProjectNotesMgr::defaultCharFormat() const
{
    QTextCharFormat format;
    format.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
    format.setFontPointSize(defaultFontSize());
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    return format;
}

QString ClProjectNotesMgr::documentRtf(const QTextDocument& document, int from, int to) const
{
    return ::documentRtf(document, from, to, kDocumentFontName, defaultFontSize());
}

void ClProjectNotesMgr::enableSave()
{
    if (m_state.enableSave)
        m_state.enableSave();
}

bool ClProjectNotesMgr::isSendIndex(int index) const { return index >= 0 && index < m_lists.sendSeqCount(); }

bool ClProjectNotesMgr::isReceiveIndex(int index) const { return index >= 0 && index < m_lists.receiveSeqCount(); }

// A valid send index wins over the receive index, and when neither is in range, as with -1 and -1,
// the project's notes are meant. The pointer leads to the stored string itself, so writing through
// it changes what is kept.
QString* ClProjectNotesMgr::subjectText(int ActionId, int EventId)
{
    if (isSendIndex(ActionId))
        return &m_lists.sendSequence(ActionId).documentation;
    if (isReceiveIndex(EventId))
        return &m_lists.receiveSequence(EventId).documentation;
    return &rtfDocNotepadPart;
}

// ---- the box ------------------------------------------------------------------------------------

void ClProjectNotesMgr::SetRtfControl(QTextEdit* docBox)
{
    m_docBox = docBox;
    NotepadReset(NOTE_EDITABLE);
}

// A box showing just a placeholder counts as empty, as does a missing box, which keeps
// getRtfContents from returning the placeholder as documentation.
bool ClProjectNotesMgr::IsEmpty() const
{
    if (!m_docBox)
        return true;
    QString text = m_docBox->document()->toPlainText().trimmed();
    for (int info : {NOTE_EDITABLE, NOTE_NEW_SEQUENCE, NOTE_LOCKED})
        text.remove(placeholderText(info));
    for (QChar c : {QChar(u' '), QChar(u'\t'), QChar(u'\r'), QChar(u'\n')})
        text.remove(c);
    return text.isEmpty();
}

void ClProjectNotesMgr::NotepadReset(int noteInfo)
{
    if (!m_docBox)
        return;
    QTextDocument& document = *m_docBox->document();
    const QTextCharFormat format = defaultCharFormat();
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // With the text gone, the remaining empty block could keep its old format, so it gets the
    // default one before the placeholder goes in.
    cursor.setBlockCharFormat(format);
    cursor.insertText(placeholderText(noteInfo), format);
    // The placeholder stays selected, so typing replaces it, and SetDefaultFont below works on
    // this selection.
    cursor.select(QTextCursor::Document);
    m_docBox->setTextCursor(cursor);
    SetDefaultFont();
    // Undo must not bring back the text of the subject shown before.
    document.clearUndoRedoStacks();
}

void ClProjectNotesMgr::clearDefaultText()
{
    if (!m_docBox || !IsEmpty())
        return;
    QTextCursor cursor = m_docBox->textCursor();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    m_docBox->setTextCursor(cursor);
}

void ClProjectNotesMgr::adjustDefaultText(bool hasEditLock)
{
    if (IsEmpty())
        NotepadReset(hasEditLock ? NOTE_LOCKED : NOTE_EDITABLE);
}

void ClProjectNotesMgr::NotepadSelectAll()
{
    if (!m_docBox)
        return;
    QTextCursor cursor = m_docBox->textCursor();
    cursor.select(QTextCursor::Document);
    m_docBox->setTextCursor(cursor);
}

void ClProjectNotesMgr::NotepadCopy()
{
    if (!m_docBox)
        return;
    const QTextCursor cursor = m_docBox->textCursor();
    if (!cursor.hasSelection())
        return;
    clearClipboard();
    setClipboardText(withCrLf(cursor.selectedText()), CF_PLAINTEXT);
    setClipboardText(documentRtf(*m_docBox->document(), cursor.selectionStart(), cursor.selectionEnd()),
                     CF_RICHTEXT);
    // The copied text can be pasted as a sequence while the clipboard still holds it.
    const int representation = std::clamp(m_options.textSetup.currentCommWindow, 0, 3);
    m_lists.sequenceClipboard().takeCopiedText(getClipboardText(CF_PLAINTEXT), representation);
}

void ClProjectNotesMgr::NotepadDelete()
{
    if (!m_docBox)
        return;
    QTextCursor cursor = m_docBox->textCursor();
    cursor.removeSelectedText();
    m_docBox->setTextCursor(cursor);
}

void ClProjectNotesMgr::NotepadCut()
{
    NotepadCopy();
    NotepadDelete();
}

void ClProjectNotesMgr::NotepadPaste()
{
    if (!m_docBox)
        return;
    const bool rich = clipboardHasText(CF_RICHTEXT);
    if (!rich && !clipboardHasText(CF_PLAINTEXT))
        return;
    clearDefaultText();
    // The cursor has to be fetched after clearDefaultText, which can set a new one in the box;
    // removing its selection makes the paste replace selected text.
    QTextCursor cursor = m_docBox->textCursor();
    cursor.removeSelectedText();
    if (rich)
        insertRtfText(cursor, getClipboardText(CF_RICHTEXT), defaultCharFormat());
    else
        insertRtfText(cursor, getClipboardText(CF_PLAINTEXT), cursor.charFormat());
    m_docBox->setTextCursor(cursor);
    enableSave();
}

void ClProjectNotesMgr::SetDefaultFont()
{
    if (!m_docBox)
        return;
    const QTextCharFormat format = defaultCharFormat();
    QTextCursor cursor = m_docBox->textCursor();
    if (cursor.hasSelection())
        cursor.setCharFormat(format);
    m_docBox->setCurrentCharFormat(format);
}

// ---- subjects -------------------------------------------------------------------------------------

void ClProjectNotesMgr::trimDocBlankLines(QTextDocument& document)
{
    // Two or more line breaks at either end shrink to one: "abc" with three breaks behind it ends
    // at position 6, the range from 4 to 6 goes and one break is left. A single break is kept as
    // it is.
    const QString text = document.toPlainText();
    qsizetype trailing = 0;
    while (trailing < text.size() && text[text.size() - 1 - trailing] == u'\n')
        ++trailing;
    if (trailing >= 2 && trailing < text.size()) {
        const int end = documentEnd(document);
        removeRange(document, end - int(trailing - 1), end);
    } else if (trailing >= 2) {
        // Nothing but line breaks: one stays.
        removeRange(document, 1, documentEnd(document));
        return;
    }
    const QString rest = document.toPlainText();
    qsizetype leading = 0;
    while (leading < rest.size() && rest[leading] == u'\n')
        ++leading;
    if (leading >= 2)
        removeRange(document, 0, int(leading - 1));
}

void ClProjectNotesMgr::showDocTextOrPlaceholder(bool hasEditLock, const QString& text)
{
    if (!m_docBox)
        return;
    if (text.trimmed().isEmpty()) {
        NotepadReset(hasEditLock ? NOTE_LOCKED : NOTE_EDITABLE);
        return;
    }
    QTextDocument& document = *m_docBox->document();
    setDocumentRtf(document, text, defaultCharFormat());
    QTextCursor cursor(&document);
    cursor.setPosition(0);
    m_docBox->setTextCursor(cursor);
    document.clearUndoRedoStacks();
}

void ClProjectNotesMgr::readRtfFromSequence(bool hasEditLock, int ActionId, int EventId)
{
    showDocTextOrPlaceholder(hasEditLock, *subjectText(ActionId, EventId));
    if (m_docBox) {
        // Trimming is an edit of its own and can leave an undo step, so the stacks are cleared a
        // second time.
        trimDocBlankLines(*m_docBox->document());
        m_docBox->document()->clearUndoRedoStacks();
    }
}

// An empty box or one with a placeholder stores an empty string, as getRtfContents returns nothing
// for it.
void ClProjectNotesMgr::writeRtfToSequence(int ActionId, int EventId) { *subjectText(ActionId, EventId) = getRtfContents(); }

QString ClProjectNotesMgr::getRtfContents()
{
    if (!m_docBox || IsEmpty())
        return {};
    // The trimming happens in the visible box, so reading the contents can change what the user
    // sees there.
    trimDocBlankLines(*m_docBox->document());
    return documentRtf(*m_docBox->document());
}

QString ClProjectNotesMgr::getSequenceDocLabel(int ActionId, int EventId) const
{
    if (isSendIndex(ActionId))
        return QStringLiteral("Send Sequence Index ") + QString::number(ActionId) + QStringLiteral(" : ") +
               m_lists.sendSequence(ActionId).name;
    if (isReceiveIndex(EventId))
        return QStringLiteral("Receive Sequence Index ") + QString::number(EventId) + QStringLiteral(" : ") +
               m_lists.receiveSequence(EventId).name;
    return {};
}

void ClProjectNotesMgr::clearDocumentation()
{
    rtfDocFileContents.clear();
    rtfDocNotepadPart.clear();
    for (SendSequenceRecord& record : m_lists.sendSequences())
        record.documentation.clear();
    for (ReceiveSequenceRecord& record : m_lists.receiveSequences())
        record.documentation.clear();
}

// ---- the file --------------------------------------------------------------------------------------

QString ClProjectNotesMgr::getDocSectionHeading(int sendIndex, int receiveIndex, int sendOffset,
                                                int receiveOffset) const
{
    // A number that isn't negative gets a blank where the minus sign would stand, so 3 is written
    // as "INDEX= 3". Saving and loading both build their headings here, which keeps the two in
    // step.
    const auto number = [](int n) { return n >= 0 ? QLatin1Char(' ') + QString::number(n) : QString::number(n); };
    // The offset turns a position in the list into the index used in the file: with an offset of
    // 10, sequence 12 is looked up as index 2.
    if (isSendIndex(sendIndex))
        return kSendHeading + number(sendIndex - sendOffset) + QStringLiteral("    NAME=") +
               m_lists.sendSequence(sendIndex).name;
    if (isReceiveIndex(receiveIndex))
        return kReceiveHeading + number(receiveIndex - receiveOffset) + QStringLiteral("    NAME=") +
               m_lists.receiveSequence(receiveIndex).name;
    return {};
}

// Removing the text can leave the formats of the last block behind, so both are set, or an earlier
// underline could carry over into new text.
void ClProjectNotesMgr::resetDocBuffer(QTextDocument& buffer)
{
    const QTextCharFormat format = defaultCharFormat();
    QTextCursor cursor(&buffer);
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockCharFormat(format);
    cursor.setCharFormat(format);
}

// A heading H ending in CR LF arrives as break, H, break, break: a break before it and a blank
// line after it. rtfFileExtractContents strips this same pattern, so the two have to change
// together.
void ClProjectNotesMgr::appendDocHeading(QTextDocument& buffer, const QString& text)
{
    QTextCharFormat plain = defaultCharFormat();
    QTextCursor cursor(&buffer);
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat current = cursor.charFormat();
    current.setFontUnderline(false);
    cursor.insertText(QStringLiteral("\n"), current);
    QTextCharFormat underlined = plain;
    underlined.setFontUnderline(true);
    QString heading = text;
    heading.replace(kCrLf, QStringLiteral("\n"));
    cursor.insertText(heading, underlined);
    cursor.insertText(QStringLiteral("\n"), plain);
}

// The buffer is scratch space and loses what it held, so callers have to finish with it first.
// Text that is blank after parsing becomes an empty string.
QString ClProjectNotesMgr::normalizedText(QTextDocument& buffer, const QString& text)
{
    if (text.isEmpty())
        return text;
    setDocumentRtf(buffer, text, defaultCharFormat());
    trimDocBlankLines(buffer);
    if (onlyBlank(buffer.toPlainText()))
        return {};
    return documentRtf(buffer);
}

bool ClProjectNotesMgr::compileDocFileContents(QTextDocument& rtfBuffer)
{
    // Without a projectModified callback the project counts as unmodified, and the stored file
    // contents are used as they are.
    const bool modified = m_state.projectModified && m_state.projectModified();
    if (!modified) {
        // The file as last loaded or compiled.
        resetDocBuffer(rtfBuffer);
        setDocumentRtf(rtfBuffer, rtfDocFileContents, defaultCharFormat());
        return true;
    }
    // The texts are normalised before the file is built, because normalizedText overwrites the
    // same buffer.
    rtfDocNotepadPart = normalizedText(rtfBuffer, rtfDocNotepadPart);
    for (SendSequenceRecord& record : m_lists.sendSequences())
        record.documentation = normalizedText(rtfBuffer, record.documentation);
    for (ReceiveSequenceRecord& record : m_lists.receiveSequences())
        record.documentation = normalizedText(rtfBuffer, record.documentation);

    resetDocBuffer(rtfBuffer);
    appendDocHeading(rtfBuffer, kProjectMarker + kCrLf);
    // Headings alone don't count as content: if no text was added, the contents become empty and
    // SaveRTFContents then removes the file.
    bool any = false;
    const auto appendText = [&](const QString& text) {
        if (text.isEmpty())
            return;
        QTextCursor cursor(&rtfBuffer);
        cursor.movePosition(QTextCursor::End);
        const int start = cursor.position();
        insertRtfText(cursor, text, defaultCharFormat());
        // Escaping covers just the range inserted here; the headings outside it have to remain
        // findable.
        escapeSectionMarks(rtfBuffer, start, documentEnd(rtfBuffer));
        any = true;
    };
    appendText(rtfDocNotepadPart);
    for (int i = 0; i < m_lists.sendSeqCount(); ++i) {
        appendDocHeading(rtfBuffer, getDocSectionHeading(i, -1, 0, 0) + kCrLf);
        appendText(m_lists.sendSequence(i).documentation);
    }
    for (int i = 0; i < m_lists.receiveSeqCount(); ++i) {
        appendDocHeading(rtfBuffer, getDocSectionHeading(-1, i, 0, 0) + kCrLf);
        appendText(m_lists.receiveSequence(i).documentation);
    }
    if (any) {
        rtfDocFileContents = documentRtf(rtfBuffer);
    } else {
        resetDocBuffer(rtfBuffer);
        rtfDocFileContents.clear();
    }
    return true;
}

bool ClProjectNotesMgr::SaveRTFContents(QTextDocument& rtfBuffer, const QString& docfilePath)
{
    if (!compileDocFileContents(rtfBuffer))
        return false;
    if (rtfDocFileContents.isEmpty()) {
        const QFileInfo existing(docfilePath);
        // exists follows a symbolic link, so a link whose target is gone is caught by isSymLink
        // alone.
        if (existing.exists() || existing.isSymLink())
            return QFile::remove(docfilePath);
        return true;
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the old file untouched.
    QSaveFile file(docfilePath);
    const QByteArray bytes = ansi::fromUnicode(rtfDocFileContents);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

// The checks that can fail come before the first change, so a false result leaves the notes and
// the box as they were. A path that exists but isn't a file fails; a missing file is a success
// that clears the project's notes but not those of the sequences.
bool ClProjectNotesMgr::LoadRTFContents(QTextDocument& rtfBuffer, const QString& docfilePath,
                                        int actionIdStartOffset, int eventIdStartOffset)
{
    if (!QFileInfo(docfilePath).isFile()) {
        if (QFileInfo::exists(docfilePath))
            return false;
        // No file, no documentation.
        rtfDocFileContents.clear();
        rtfDocNotepadPart.clear();
        NotepadReset(NOTE_LOCKED);
        return true;
    }
    QFile file(docfilePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    const QString content = ansi::toUnicode(bytes);
    if (!isRtfText(content))
        return false;
    setDocumentRtf(rtfBuffer, content, defaultCharFormat());
    rtfDocFileContents = documentRtf(rtfBuffer);
    rtfFileExtractContents(rtfBuffer, actionIdStartOffset, eventIdStartOffset);
    readRtfFromSequence(true, -1, -1);
    return true;
}

void ClProjectNotesMgr::rtfFileExtractContents(QTextDocument& rtfBuffer, int actionIdStartOffset,
                                               int eventIdStartOffset)
{
    setDocumentRtf(rtfBuffer, rtfDocFileContents, defaultCharFormat());
    const qsizetype marker = rtfBuffer.toPlainText().indexOf(kProjectMarker, 0, Qt::CaseInsensitive);
    if (marker < 0) {
        // A document of another program: all of it, as plain text, is the notes.
        const QString plain = withCrLf(rtfBuffer.toPlainText());
        rtfDocNotepadPart = onlyBlank(plain) ? QString() : plain;
        return;
    }
    // The file puts a line break before every marker and heading line and a blank line
    // after it (appendDocHeading): they are the layout, not part of any text, or every
    // round trip would add them to the texts.
    {
        const QString text = rtfBuffer.toPlainText();
        // Text in front of the marker isn't removed; it stays in the buffer and can become part of
        // the project's notes at the end.
        int from = int(marker);
        int to = int(marker + kProjectMarker.size());
        if (from > 0 && text[from - 1] == u'\n')
            --from;
        for (int breaks = 0; breaks < 2 && to < text.size() && text[to] == u'\n'; ++breaks)
            ++to;
        removeRange(rtfBuffer, from, to);
    }

    // From the last sequence to the first, each claimed section leaves the buffer, so
    // a section ends at the next heading that is still there.
    int r = m_lists.receiveSeqCount() - 1;
    int s = m_lists.sendSeqCount() - 1;
    // Receive sequences come first, as they stand last in the file. Sequences below the start
    // offsets are left alone: with 5 send sequences and an offset of 3, sequences 4 and 3 are
    // looked up as index 1 and 0.
    while (r >= eventIdStartOffset || s >= actionIdStartOffset) {
        const bool receive = r >= eventIdStartOffset;
        // The line break at the end makes the whole name count: NAME=Pump doesn't match
        // NAME=Pump2. An empty heading leaves a key of one character, which isn't searched for.
        const QString key = (receive ? getDocSectionHeading(-1, r, 0, eventIdStartOffset)
                                     : getDocSectionHeading(s, -1, actionIdStartOffset, 0)) +
                            QLatin1Char('\n');
        const QString text = rtfBuffer.toPlainText();
        const qsizetype p = key.size() > 1 ? text.indexOf(key, 0, Qt::CaseInsensitive) : -1;
        // A sequence whose heading isn't found keeps the documentation it had.
        if (p >= 0) {
            // Take break, H, break, break, abc, break, next heading, with the first break at 0 and
            // H one character long: the text is the range from 4 to 7. The range from 0 to 7 is
            // removed, which leaves the next heading its own leading break.
            const int start = p > 0 && text[p - 1] == u'\n' ? int(p - 1) : int(p);
            int from = int(p + key.size());
            const qsizetype e = text.indexOf(kSectionStart, from, Qt::CaseInsensitive);
            int to = e < 0 ? documentEnd(rtfBuffer) : int(e);
            if (from < to && text[from] == u'\n')
                ++from;
            if (e >= 0 && to > from && text[to - 1] == u'\n')
                --to;
            // The whole section, however long: a cut text would be saved cut.
            const bool blank = onlyBlank(text.mid(from, to - from));
            // Unescaping edits the buffer and can shorten the range, so it comes before the RTF is
            // taken, and the new end is used for the removal as well.
            to = unescapeSectionMarks(rtfBuffer, text, from, to);
            const QString section = blank ? QString() : documentRtf(rtfBuffer, from, to);
            removeRange(rtfBuffer, start, to);
            if (receive)
                m_lists.receiveSequence(r).documentation = section;
            else
                m_lists.sendSequence(s).documentation = section;
        }
        if (receive)
            --r;
        else
            --s;
    }
    // What is left is the project's notes, along with sections that no sequence claimed, headings
    // included.
    const QString rest = rtfBuffer.toPlainText();
    unescapeSectionMarks(rtfBuffer, rest, 0, int(rest.size()));
    rtfDocNotepadPart = onlyBlank(rest) ? QString() : documentRtf(rtfBuffer);
}
