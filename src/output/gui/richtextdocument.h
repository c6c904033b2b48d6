#pragma once
// Rich text between Qt text documents and the program's RTF subset (core/rtftext.h):
// the documentation boxes, the documentation file and the printed pages hold their
// text in QTextDocument, the files and the clipboard in RTF.
#include "core/rtftext.h"

#include <QString>
#include <QTextCharFormat>

class QTextCursor;
class QTextDocument;

// The runs of the document between two positions (to -1: the end), paragraph ends
// as "\n". Sizes equal to fontSize are written as the document's size.
RtfText rtfTextFromDocument(const QTextDocument& document, int from, int to, const QString& fontName, int fontSize);
// The same as RTF text.
QString documentRtf(const QTextDocument& document, int from, int to, const QString& fontName, int fontSize);
// Inserts RTF at the cursor, each run in base changed by the run's format; a text
// that is no RTF is inserted as plain text in base. Line breaks become paragraphs.
void insertRtfText(QTextCursor& cursor, const QString& rtfOrPlain, const QTextCharFormat& base);
// The document's whole text becomes rtfOrPlain.
void setDocumentRtf(QTextDocument& document, const QString& rtfOrPlain, const QTextCharFormat& base);
// True when the text is RTF (it starts with "{\rtf" after blanks).
bool isRtfText(const QString& text);
