#pragma once
// The Options dialog: the display options of the communication windows (format,
// colours, text styles, font size, control characters), the representations shown,
// the date and time stamps, and the control-character shortcuts (ShortcutGridPage).
// It edits its controls and a working copy of the shortcut table; OK writes every
// option back, saves all groups and lets the main window apply them.
#include "settings/dialogs/settingsdialog.h"

#include <array>

class ColorSwatch;
class ProgramOptions;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class ShortcutGridPage;

class frmOptions : public SettingsDialog {
    Q_OBJECT
public:
    // Help contexts of the four pages.
    static constexpr std::array<int, 4> kHelpContexts{5, 19, 16, 17};

    frmOptions(ProgramOptions& options, SettingsDialogHost& host, DialogUi& ui, QWidget* parent = nullptr);

    // The colour of the line between the colours and the style boxes.
    QColor line1Color() const;

    static constexpr double kIntervalMinimum = 0.1;
    static constexpr double kPauseMinimum = 0.002;
    static constexpr double kIntervalMaximum = 99;

protected:
    void applyAndClose() override;

private:
    void buildDisplayPage(QWidget* page);
    void buildModesPage(QWidget* page);
    void buildStampPage(QWidget* page);
    void Form_Load();
    void updateOptionControlStates();
    QColor pickColor(const QColor& oldColor);
    int fontSizeFromText() const;

    // The checks of the fields (as leaving them runs them); false when one failed.
    bool checkFontSize();
    bool checkStampInterval(QLineEdit* box, QString& message);
    bool checkDisplayMode(int index, QString& message);

    ProgramOptions& m_options;

    // ---- controls (object names as in the comments; arrays: the name and the index) ---
    // Page "Display ". Text kinds: 0 comments, 1 channel 1, 2 channel 2.
    std::array<QRadioButton*, 2> m_outputFormats{};    // OptionOutputFormatting0..1
    QLabel* m_backColorLabel = nullptr;                // PicOp1lblDispBackColor
    ColorSwatch* m_backColor = nullptr;                // PicOp1PicDispBackColor
    QLabel* m_fontSizeLabel = nullptr;                 // PicOpt1lblCmtFontSize
    QComboBox* m_fontSize = nullptr;                   // ComboFontSize
    std::array<QLabel*, 3> m_textColorLabels{};        // PicOp1lblCmtColor, PicOp1lblDir1Color, PicOp1lblDir2Color
    std::array<ColorSwatch*, 3> m_textColors{};        // PicOp1PicCmtColor, PicOp1PicDir1Color, PicOp1PicDir2Color
    std::array<QCheckBox*, 3> m_bold{};                // CheckBld0..2
    std::array<QCheckBox*, 3> m_italic{};              // CheckItl0..2
    std::array<QCheckBox*, 3> m_underline{};           // CheckUndrln0..2
    QLabel* m_boldHead = nullptr;                      // PictBld
    QLabel* m_italicHead = nullptr;                    // PictItl
    QLabel* m_underlineHead = nullptr;                 // PictUndrln
    QFrame* m_styleLine = nullptr;                     // Line1
    QCheckBox* m_controlCharNames = nullptr;           // CheckControlCharName
    QCheckBox* m_controlCharSuppress = nullptr;        // CheckControlCharSuppress
    // Page "Display Modes".
    std::array<QCheckBox*, 4> m_displayModes{};        // CheckCommWindowModes0..3
    QLabel* m_displayModesNote = nullptr;              // LabelCommWinDisable
    // Page "Date/Time Stamps".
    QCheckBox* m_timeStamp = nullptr;                  // PicOp1CheckTimeStamp
    QCheckBox* m_dateStamp = nullptr;                  // PicOp1CheckDateStamp
    QCheckBox* m_stampNewLine = nullptr;               // PicOp1CheckStampReturnToLine
    QCheckBox* m_stampIntervals = nullptr;             // chkStampIntervals
    QLineEdit* m_stampIntervalText = nullptr;          // txtStampIntervals
    QCheckBox* m_stampPause = nullptr;                 // chkStampPause
    QLineEdit* m_stampPauseText = nullptr;             // txtStampPause
    std::array<QRadioButton*, 3> m_timeResolutions{};  // optTimeResolution0..2
    // Page "Control Characters Shortcuts".
    ShortcutGridPage* m_shortcutPage = nullptr;        // shortcutPage
};
