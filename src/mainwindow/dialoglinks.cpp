/*
 * Builds small widgets and values for dialogs: both makers recolour WindowText in a new widget's
 * own palette and leave the widget owned by the parent passed in.
 */
#include "mainwindow/dialoglinks.h"

#include "buildconfig.h"
#include "mainwindow/statuswidgets.h"

#include <QFrame>

#include <algorithm>
#include <cmath>

QString homePageAddress() { return QStringLiteral(TRAVINEL_WEB_URL); }

QString newsPageAddress() { return QStringLiteral(TRAVINEL_WEB_URL "/news"); }

LinkLabel* makeHighlightLink(const QString& text, QWidget* parent)
{
    auto* label = new LinkLabel(text, parent);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::Highlight));
    label->setPalette(p);
    return label;
}

QFrame* makeGreySeparator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette p = line->palette();
    p.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    line->setPalette(p);
    return line;
}

// Without a widget 96 dpi is assumed: 15 twips are then 15 * 96 / 1440 = 1 pixel, and 20 twips
// (1.33) also round to 1.
int twipsToPixels(const QWidget* widget, int twips)
{
    const int dpi = widget ? widget->logicalDpiX() : 96;
    return static_cast<int>(std::lround(twips * std::max(dpi, 1) / 1440.0));
}
