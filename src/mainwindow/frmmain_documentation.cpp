// The main window's side of the project documentation: the project files reach the
// documentation pane through these.
#include "mainwindow/documentationpane.h"
#include "mainwindow/frmmain.h"

// Passes documentation requests straight to docPane and hands its results back unchanged, so the
// texts and the lock are kept by the pane and not here; only docTitleText adds something of its
// own, a title for a pane that has none.
bool frmMain::LoadDocumentation(const QString& documentationFile, bool addToExistingProject, int actionIdStartOffset,
                                int eventIdStartOffset)
{
    return docPane->LoadDocumentation(documentationFile, addToExistingProject, actionIdStartOffset,
                                      eventIdStartOffset);
}

bool frmMain::SaveDocumentation(const QString& documentationFile)
{
    return docPane->SaveDocumentation(documentationFile);
}

void frmMain::clearDocumentation() { docPane->clearDocumentation(); }

bool frmMain::documentationIsEmpty() { return docPane->documentationIsEmpty(); }

void frmMain::selectDocumentationSubject(int sendIndex, int receiveIndex)
{
    docPane->selectDocumentationSubject(sendIndex, receiveIndex);
}

void frmMain::setDocumentationLock(bool isLocked) { docPane->setDocumentationLock(isLocked); }

QString frmMain::docTitleText() const
{
    // An empty pane title gives "Documentation", so the caller has a text to show in either case.
    return docPane->title().isEmpty() ? QStringLiteral("Documentation") : docPane->title();
}
