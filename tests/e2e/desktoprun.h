#pragma once
// The program on an X display of its own (Xvfb, which picks a free display), driven
// with xdotool as a user would. The options live in a home folder of the test's own.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class DesktopRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs xdotool with the arguments; its output.
    QString xdotool(const QStringList& arguments);
    // The first visible window whose title matches, waiting up to ms; "" when none.
    QString findWindow(const QString& titlePattern, int ms);
    // Focuses the window and presses the keys one after the other (xdotool key names).
    void keys(const QString& window, const QStringList& sequence);
    // Focuses the window and types the text.
    void type(const QString& window, const QString& text);
    // A left click at a point of the window.
    void click(const QString& window, int x, int y);
    // The window's place and size on the screen.
    QRect geometry(const QString& window);
    // A PNG of the window; false when it could not be taken.
    bool screenshot(const QString& window, const QString& pngFile);
    // Starts the program with the arguments.
    void start(const QStringList& arguments = {});
    // File > Exit in the main window; the program ends normally.
    void exitProgram();
    // The options file of the home folder.
    QByteArray options() const;
    // Writes option lines (section, key and value) before the program starts.
    void presetOptions(const QByteArray& iniText);

    QTemporaryDir home;
    QProcess xvfb;
    QString display;
    QProcessEnvironment env;
    std::unique_ptr<QProcess> app;
};
