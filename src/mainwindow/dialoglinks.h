#pragma once
// What the About and Welcome dialogs share: the maker's addresses, links drawn in
// the system's highlight colour, the grey separator line, and sizes given in twips.
#include <QString>

class LinkLabel;
class QFrame;
class QWidget;

// The maker's home page and news page.
QString homePageAddress();
QString newsPageAddress();

// A link label showing text, in the highlight colour, underlined, with the link pointer.
LinkLabel* makeHighlightLink(const QString& text, QWidget* parent);
// A horizontal line in grey (&H808080).
QFrame* makeGreySeparator(QWidget* parent);
// Twips (1/1440 inch) in pixels of the widget's screen.
int twipsToPixels(const QWidget* widget, int twips);
