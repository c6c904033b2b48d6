/*
 * Shows five first steps as radio buttons and runs the chosen one when the user continues. The
 * text table, the picture table, the button ids and the two member arrays share one order, with id
 * = SampleScript + position, so the checked id can be switched on as an Action. The button, Enter
 * and Escape lead to cmdContinue_Click, which hides the dialog, passes the step to WelcomeActions
 * and then closes with Accepted. The caller's skip flag is set there and nowhere else.
 */
#include "mainwindow/frmwelcome.h"

#include "core/process.h"
#include "mainwindow/dialoglinks.h"
#include "mainwindow/statuswidgets.h"
#include "model/productinfo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The order must follow the Action values: entry 0 belongs to SampleScript (2) and entry 4 to
// BlankStart (6). A new option also needs a picture, a larger loop count and larger member arrays.
const char* const kOptionTexts[] = {
    "Open a sample / demo script to perform an automated test run for your analog modem. This will demonstrate "
    "basic Travinel functions and script commands.",
    "Open an existing Travinel script (.pts) file",
    "Explore the examples from the Travinel \\Samples folder ",
    "Open an existing Travinel project (.ptp) file",
    "Start with a blank project / blank script",
};
// Base names of the picture resources, in the same order as the texts. The names come from the
// keys of welcomePictures in drawicons.cpp.
const char* const kOptionPictures[] = {"sample", "script", "samples", "project", "blank"};

// The option's text; a click on it selects the option, as a click on its button does.
class OptionLabel : public QLabel {
public:
    OptionLabel(const QString& text, QRadioButton* button, QWidget* parent) : QLabel(text, parent), m_button(button)
    {
        setWordWrap(true);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setBuddy(button);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Checking one button unchecks the others, because the button group is exclusive.
        if (event->button() == Qt::LeftButton)
            m_button->setChecked(true);
        QLabel::mouseReleaseEvent(event);
    }

private:
    QRadioButton* m_button;
};

QLabel* picture(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // A missing resource gives a null pixmap, so the label stays blank and nothing fails.
    label->setPixmap(QPixmap(QStringLiteral(":/pictures/dialogs/%1.png").arg(name)));
    return label;
}

} // namespace

frmWelcome::frmWelcome(const QString& appPath, bool& skipWelcomeScreen, WelcomeActions& actions, QWidget* parent)
    : QDialog(parent), m_appPath(appPath), m_skip(skipWelcomeScreen), m_actions(actions)
{
    setObjectName(QStringLiteral("frmWelcome"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 8, 16, 12);
    grid->setHorizontalSpacing(8);
    // Column 0 holds the pictures, column 1 the radio buttons and column 2 the wrapped texts,
    // which take the spare width.
    grid->setColumnMinimumWidth(0, twipsToPixels(this, 960));

    auto* welcome = new QLabel(QStringLiteral("Welcome to Travinel Studio. Choose from the following options and "
                                              "start discovering some basic functions and features."),
                               this);
    welcome->setObjectName(QStringLiteral("lblWelcome"));
    welcome->setWordWrap(true);
    grid->addWidget(welcome, 0, 0, 1, 3);

    m_group = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        auto* button = new QRadioButton(this);
        button->setObjectName(QStringLiteral("optAction%1").arg(SampleScript + i));
        m_options[static_cast<size_t>(i)] = button;
        // The id in the group is the Action value: for i = 3 it is 5, OpenProject, and the button
        // is named optAction5 and sits in grid row 4.
        m_group->addButton(button, SampleScript + i);
        auto* text = new OptionLabel(QString::fromUtf8(kOptionTexts[i]), button, this);
        m_optionLabels[static_cast<size_t>(i)] = text;
        // The radio button has no text of its own, so a screen reader needs the label's text as
        // its name.
        button->setAccessibleName(text->text());
        const int row = 1 + i;
        grid->addWidget(picture(QString::fromLatin1(kOptionPictures[i]), this), row, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(button, row, 1, Qt::AlignTop);
        grid->addWidget(text, row, 2);
    }
    m_skipNextTime = new QCheckBox(QStringLiteral("Do not show this dialog again in the future"), this);
    m_skipNextTime->setObjectName(QStringLiteral("chkSkipNextTime"));
    grid->addWidget(picture(QStringLiteral("skip"), this), 6, 0, Qt::AlignRight);
    grid->addWidget(m_skipNextTime, 6, 1, 1, 2);

    grid->addWidget(makeGreySeparator(this), 7, 0, 1, 3);

    LinkLabel* webLink = makeHighlightLink(homePageAddress(), this);
    webLink->setObjectName(QStringLiteral("labWeb"));
    auto* mailTo = new QLabel(QStringLiteral("E-Mail to:"), this);
    mailTo->setObjectName(QStringLiteral("labSendEMailTo"));
    LinkLabel* mailLink = makeHighlightLink(getSupportAddress(), this);
    mailLink->setObjectName(QStringLiteral("labEmail"));
    grid->addWidget(webLink, 8, 1, 1, 2);
    grid->addWidget(mailTo, 9, 0, Qt::AlignRight);
    grid->addWidget(mailLink, 9, 1, 1, 2);
    m_continue = new QPushButton(QStringLiteral("Continue"), this);
    m_continue->setObjectName(QStringLiteral("cmdContinue"));
    m_continue->setDefault(true);
    m_continue->setAutoDefault(true);
    m_continue->setMinimumSize(twipsToPixels(this, 1590), twipsToPixels(this, 465));
    // Spans both link rows in column 2, which the links also span; the alignment keeps the button
    // in the lower right corner.
    grid->addWidget(m_continue, 8, 2, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    grid->setColumnStretch(2, 1);

    connect(webLink, &LinkLabel::clicked, this, [] { shellOpen(homePageAddress()); });
    connect(mailLink, &LinkLabel::clicked, this, [] { openMailClient(getSupportAddress(), QString(), QString()); });
    connect(m_continue, &QPushButton::clicked, this, &frmWelcome::cmdContinue_Click);

    // Load.
    setWindowTitle(QStringLiteral("Welcome to ") + getProductName());
    QLabel* explore = m_optionLabels[ExploreSamples - SampleScript];
    // Turns "\Samples" into "\ScriptSamples", the folder that cmdContinue_Click opens for this
    // option. The match is case-sensitive, so "examples" stays as it is. The accessible name was
    // copied in the loop above and has to be set again.
    explore->setText(explore->text().replace(QStringLiteral("Samples"), QStringLiteral("ScriptSamples")));
    m_options[ExploreSamples - SampleScript]->setAccessibleName(explore->text());
    // One option is checked from the start, and an exclusive group keeps one checked, so
    // selectedAction does not meet the -1 of an empty selection.
    m_options[BlankStart - SampleScript]->setChecked(true);
    m_skipNextTime->setChecked(false);
    // Enter continues at once; the box is one Shift+Tab away.
    setTabOrder(m_skipNextTime, m_continue);
    m_continue->setFocus();

    // The height of a wrapped label depends on its width, so the minimum of 4380 twips is set
    // before sizeHint is read for the fixed size.
    for (QLabel* text : m_optionLabels)
        text->setMinimumWidth(twipsToPixels(this, 5880 - 1500));
    // Takes the larger of the layout's wish and the design size, separately for width and height,
    // so longer texts or larger fonts can make the dialog grow.
    setFixedSize(sizeHint().expandedTo(QSize(twipsToPixels(this, 6165), twipsToPixels(this, 5370))));
}

QString frmWelcome::optionText(int index) const
{
    // An index outside 2..6 gives an empty string instead of reading past the array; index 4 reads
    // label 2.
    return index >= SampleScript && index <= BlankStart ? m_optionLabels[static_cast<size_t>(index - SampleScript)]->text()
                                                        : QString();
}

int frmWelcome::selectedAction() const { return m_group->checkedId(); }

void frmWelcome::keyPressEvent(QKeyEvent* event)
{
    // Continue is the cancel button too: Esc continues.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Returns without the base class, whose own Escape handling would reject the dialog and
        // skip the chosen step. Escape with a modifier still goes to the base class.
        m_continue->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmWelcome::cmdContinue_Click()
{
    // An unticked box leaves the choice of an earlier start.
    if (m_skipNextTime->isChecked())
        m_skip = true;
    // Leaves the screen before the step runs, since a step may open a dialog of its own. The
    // result is set only by done at the end.
    hide();
    // No slash is added in front of the folder name, so m_appPath must end with one.
    const QString scriptSamples = m_appPath + QStringLiteral("ScriptSamples/");
    QString projectToOpen;
    QString scriptToOpen;
    int helpTopic = 0;
    // The steps that open a dialog or a folder run inside the switch. SampleScript only fills the
    // three variables, which are acted on below.
    switch (selectedAction()) {
    case OpenProject:
        m_actions.openProjectDialog(m_appPath + QStringLiteral("Samples/"));
        break;
    case ExploreSamples:
        m_actions.exploreFolder(scriptSamples);
        break;
    case SampleScript:
        projectToOpen = scriptSamples + QStringLiteral("ModemATCommands.ptp");
        scriptToOpen = scriptSamples + QStringLiteral("ModemScript.pts");
        helpTopic = kSampleHelpTopic;
        break;
    case OpenScript:
        m_actions.openScriptDialog(scriptSamples);
        break;
    default:
        // The new project and script of the start stay.
        break;
    }
    // The order is project, script, help topic. For the other options the strings are empty and
    // the topic is 0, so nothing runs here.
    if (!projectToOpen.isEmpty())
        m_actions.openProject(projectToOpen);
    if (!scriptToOpen.isEmpty())
        m_actions.openScript(scriptToOpen);
    if (helpTopic > 0)
        m_actions.showHelpTopic(helpTopic);
    done(QDialog::Accepted);
}
