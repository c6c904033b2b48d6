#pragma once
// The two printing commands of the main window: the communication window that is
// shown (its selection or its whole text, in its colours and styles), and a report
// of the project (title and file, communication settings, every Send and Receive
// Sequence with its attributes, and the documentation on pages of its own). Both
// ask for printer and copies first and print each copy themselves.
#include "model/optionvalues.h"

#include <QString>
#include <QTextCursor>

class ClMyPrinter;
class ClProjectNotesMgr;
class QTextDocument;
class SequenceLists;

// What printing needs of the main window.
class PrintHost {
public:
    virtual ~PrintHost() = default;
    // A cursor on the communication window shown: its document and its selection.
    virtual QTextCursor commWindowSelection() = 0;
    // The hidden rich-text buffer through which pages are printed.
    virtual QTextDocument& notesHiddenBuffer() = 0;
    // The main window's documentation (nullptr when there is none yet).
    virtual ClProjectNotesMgr* notesMgr() = 0;
    // The documentation shown in the pane goes into its subject (before it is printed).
    virtual void storeShownDocumentation() {}
    virtual void setBusyPointer(bool busy) { (void)busy; }
    // A printer that failed after the dialog.
    virtual void showPrintError(const QString& text) { (void)text; }
};

class MdPrint {
public:
    static constexpr int kCommWindowSelectionFlags = 265;   // selection offered and preselected
    static constexpr int kCommWindowNoSelectionFlags = 268; // no selection to offer
    static constexpr int kProjectFlags = 12;
    static const QString kPrintErrorText;

    // All outlive the object; appTitle: the title of the report's first line.
    MdPrint(ClMyPrinter& printer, PrintHost& host, const UserOptions& options, SequenceLists& lists,
            const QString& appTitle);

    // Both return at once, having printed nothing, when the print dialog is cancelled.
    void printCommWindow();
    void printProject();

private:
    void printReport();
    void printSendBlock(int index);
    void printReceiveBlock(int index);
    void line(const QString& text, bool bold = false, const QString& separator = QStringLiteral(" "));
    void heading(const QString& text);
    // Ends the document; a printer failure is reported and the document dropped.
    void finish();

    ClMyPrinter& m_printer;
    PrintHost& m_host;
    const UserOptions& m_options;
    SequenceLists& m_lists;
    QString m_appTitle;
};
