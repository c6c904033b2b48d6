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

    // Page "Display ".
    std::array<QRadioButton*, 2> OptionOutputFormatting{};
    QLabel* PicOp1lblDispBackColor = nullptr;
    ColorSwatch* PicOp1PicDispBackColor = nullptr;
    QLabel* PicOpt1lblCmtFontSize = nullptr;
    QComboBox* ComboFontSize = nullptr;
    // Text kinds: 0 comments, 1 channel 1, 2 channel 2.
    std::array<QLabel*, 3> textColorLabels{};
    std::array<ColorSwatch*, 3> textColorSwatches{}; // PicOp1PicCmtColor, PicOp1PicDir1Color, PicOp1PicDir2Color
    std::array<QCheckBox*, 3> CheckBld{};
    std::array<QCheckBox*, 3> CheckItl{};
    std::array<QCheckBox*, 3> CheckUndrln{};
    QLabel* PictBld = nullptr;
    QLabel* PictItl = nullptr;
    QLabel* PictUndrln = nullptr;
    QFrame* Line1 = nullptr;
    QCheckBox* CheckControlCharName = nullptr;
    QCheckBox* CheckControlCharSuppress = nullptr;
    // Page "Display Modes".
    std::array<QCheckBox*, 4> CheckCommWindowModes{};
    QLabel* LabelCommWinDisable = nullptr;
    // Page "Date/Time Stamps".
    QCheckBox* PicOp1CheckTimeStamp = nullptr;
    QCheckBox* PicOp1CheckDateStamp = nullptr;
    QCheckBox* PicOp1CheckStampReturnToLine = nullptr;
    QCheckBox* chkStampIntervals = nullptr;
    QLineEdit* txtStampIntervals = nullptr;
    QCheckBox* chkStampPause = nullptr;
    QLineEdit* txtStampPause = nullptr;
    std::array<QRadioButton*, 3> optTimeResolution{};
    // Page "Control Characters Shortcuts".
    ShortcutGridPage* shortcutPage = nullptr;

    // The colour of the line between the colours and the style boxes.
    QColor line1Color() const;
    void updateOptionControlStates();
    QColor pickColor(const QColor& oldColor);

    // The checks of the fields (as leaving them runs them); false when one failed.
    bool checkFontSize();
    bool checkStampInterval(QLineEdit* box, QString& message);
    bool checkDisplayMode(int index, QString& message);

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
    int fontSizeFromText() const;

    ProgramOptions& m_options;
};
