#pragma once
// The file dialog that the window's file commands share. It stands behind an
// interface so that tests answer it; the program shows a QFileDialog.
//
// Filters are written as the program's filter texts: pairs of a description and its
// pattern, separated by "|" ("Travinel Project Files (*.ptp)|*.ptp").
#include "model/mainwindowservices.h"

#include <QString>
#include <QStringList>

class QWidget;

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QString filter;
    // 1-based; the filter chosen comes back here.
    int filterIndex = 1;
    // Start folder.
    QString initDir;
    // A path proposed (empty: none); the path chosen comes back here.
    QString fileName;
    // Open: only an existing file can be chosen. Save: asks before replacing the
    // file chosen (with the default suffix added).
    bool fileMustExist = false;
    bool overwritePrompt = false;
    // Added to a typed name without an extension (empty: nothing).
    QString defaultSuffix;
};

class CommonDialog {
public:
    virtual ~CommonDialog() = default;
    // Shows the dialog, modal to owner (may be nullptr). False when the user
    // cancelled; request then keeps the values it came with.
    virtual bool show(QWidget* owner, FileDialogRequest& request) = 0;
};

class QtCommonDialog : public CommonDialog {
public:
    bool show(QWidget* owner, FileDialogRequest& request) override;
};

// The question before a save writes a file other than the one the dialog asked about
// (the program writes <name><suffix> of the name chosen): "The <kind> <target> already
// exists. Do you want to replace it?", Yes/No with No the default, titled title.
MessageBoxRequest replaceOtherFileQuestion(const QString& title, const QString& kind, const QString& target);

// The descriptions of a filter text, one per pair ("A (*.a)|*.a|B (*.b)|*.b" gives
// "A (*.a)" and "B (*.b)"); a description without its pattern in brackets gets it,
// as Qt takes the patterns from the brackets. "*.*" becomes "*": every file, as on
// Windows, also one without a dot.
QStringList filterDescriptions(const QString& filter);
