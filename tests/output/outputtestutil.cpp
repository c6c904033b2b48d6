/*
 * Fills an option set on top of the default HTML templates, for tests that check colours and
 * attributes.
 */
#include "outputtestutil.h"

#include "settings/optiongroups.h"

UserOptions styledOptions()
{
    UserOptions o;
    setDefaultHtmlTemplates(o.logFile);
    // Red sits in the low byte: 0x0000FF is red, 0xFF0000 blue.
    o.colors.CommTextColor = {0x008000, 0x0000FF, 0xFF0000};
    o.colors.DispBack = 0xE0FFFF;
    o.textSetup.CommTextBold = {false, true, false};
    o.textSetup.CommTextItalics = {false, false, true};
    o.textSetup.CommTextUnderline = {false, false, true};
    o.textSetup.DispFontSize = 10;
    o.textSetup.plainTextDisplay = 0;
    o.logFile.logRepresentationEnabled = {true, false, false, false};
    return o;
}
