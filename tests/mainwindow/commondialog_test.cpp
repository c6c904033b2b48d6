// The program's file dialog: the filter texts, and a real QFileDialog answered as a
// user would (typing a name, choosing a type, cancelling).
#include "mainwindow/commondialog.h"
#include "whenmodal.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks how a string of description|pattern pairs becomes the entries of a file dialog, then runs
// a real dialog through QtCommonDialog. The code that plays the user is handed to whenDialogOpens
// before show() is called, because show() returns only once the dialog has been answered. One
// FileDialogRequest carries the input in and, after acceptance, the file name and the one-based
// type index out.
TEST(FileDialogFilters, DescriptionsOfThePairs)
{
    struct Case {
        const char* filter;
        QStringList descriptions;
    };
    const Case cases[] = {
        {"Travinel Project Files (*.ptp)|*.ptp", {QStringLiteral("Travinel Project Files (*.ptp)")}},
        {"A (*.a)|*.a|B|*.b;*.c", {QStringLiteral("A (*.a)"), QStringLiteral("B (*.b *.c)")}},
        {"All Files (*.*)|*.*|Logs|*.txt;*.*", {QStringLiteral("All Files (*)"), QStringLiteral("Logs (*.txt *)")}},
        // A description without its pattern is no filter.
        {"Lonely", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filterDescriptions(QString::fromLatin1(c.filter)), c.descriptions) << c.filter;
}

void whenDialogOpens(const std::function<void(QFileDialog&)>& act) { whenModal<QFileDialog>(act); }

// All three types share the pattern *.ptp, so the suffix cannot tell which one was chosen; only
// the returned index can.
const QString kSaveFilter = QStringLiteral("Travinel Project File (*.ptp)|*.ptp|Travinel V1.7-V2.0 Project File "
                                           "(*.ptp)|*.ptp|Travinel V1.6 Project File (*.ptp)|*.ptp");

TEST(QtFileDialog, SaveAddsTheDefaultSuffixAndReturnsTheChosenType)
{
    QTemporaryDir dir;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = QStringLiteral("Save Project");
    request.filter = kSaveFilter;
    request.initDir = dir.path();
    request.defaultSuffix = QStringLiteral("ptp");
    request.overwritePrompt = true;
    QString shownTitle;
    QStringList shownFilters;
    // Title and filters are copied out while the dialog is open and compared after show() has
    // returned.
    whenDialogOpens([&](QFileDialog& dialog) {
        shownTitle = dialog.windowTitle();
        shownFilters = dialog.nameFilters();
        EXPECT_EQ(dialog.selectedNameFilter(), shownFilters.value(0)) << "the first type selected";
        // List entry 2 is the third type, which the request reports as filterIndex 3.
        dialog.selectNameFilter(shownFilters.value(2));
        // This is the object name of the line edit in Qt's own dialog; a native platform dialog
        // has no such child.
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // Typed without a suffix, so the expected Modem.ptp shows that the default suffix was
        // added.
        name->setText(QStringLiteral("Modem"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QtCommonDialog common;
    ASSERT_TRUE(common.show(nullptr, request));
    EXPECT_EQ(shownTitle, QStringLiteral("Save Project"));
    EXPECT_EQ(shownFilters.size(), 3);
    EXPECT_EQ(request.fileName, QDir(dir.path()).filePath(QStringLiteral("Modem.ptp")));
    EXPECT_EQ(request.filterIndex, 3);
}

TEST(QtFileDialog, OpenProposesTheFileAndCancelKeepsTheRequest)
{
    QTemporaryDir dir;
    const QString existing = QDir(dir.path()).filePath(QStringLiteral("a.ptp"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FileDialogRequest request;
    request.title = QStringLiteral("Open Project");
    request.filter = QStringLiteral("Travinel Project Files (*.ptp)|*.ptp");
    request.initDir = dir.path();
    request.fileMustExist = true;
    // Starts as a value other than the expected one, so the check below also fails if the lambda
    // never ran.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    whenDialogOpens([&](QFileDialog& dialog) {
        mode = dialog.fileMode();
        dialog.selectFile(existing);
        // QFileDialog declares accept() protected, while QDialog has it public; the virtual call
        // still runs the file dialog's version.
        static_cast<QDialog&>(dialog).accept();
    });
    QtCommonDialog common;
    ASSERT_TRUE(common.show(nullptr, request));
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(request.fileName, existing);
    EXPECT_EQ(request.filterIndex, 1);

    // The copy gets a name no dialog returned, so a cancel that wrote to the request would show.
    FileDialogRequest cancelled = request;
    cancelled.fileName = QStringLiteral("kept");
    cancelled.filterIndex = 1;
    whenDialogOpens([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(common.show(nullptr, cancelled));
    EXPECT_EQ(cancelled.fileName, QStringLiteral("kept"));
}

} // namespace
