/*
 * Puts text, rules, tables, pictures and rich text onto the pages of a QPrinter, computing in
 * twips and converting to device pixels at the paint calls. startPrint applies the stored
 * settings, the first output opens the painter through ensureDocument, and endPrint or abortPrint
 * closes it. Two positions work together: the stored one (m_currentX, m_currentY), which callers
 * set and read, and the printer's own (m_printerX, m_printerY), which printText takes from it and
 * advances token by token. Page breaks are decided on the printer's own position.
 */
#include "output/gui/clmyprinter.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include <cfenv>
#include <cmath>

namespace {

constexpr double kTwipsPerInch = 1440.0;

} // namespace

// The copy count is set to 1 before the dialog opens and again after it has been read into the
// result, so the order of those lines matters.
PrintDialogService::Result QtPrintDialogService::showPrintDialog(QPrinter& printer, int flags)
{
    Result result;
    printer.setCopyCount(1);
    QPrintDialog dialog(&printer, m_owner);
    QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
    options.setFlag(QAbstractPrintDialog::PrintSelection, (flags & PD_NOSELECTION) == 0);
    options.setFlag(QAbstractPrintDialog::PrintPageRange, (flags & PD_NOPAGENUMS) == 0);
    options.setFlag(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOptions(options);
    // PD_NOSELECTION wins over PD_SELECTION: flags 0x1 preselect the selection, flags 0x5 start
    // with all pages.
    dialog.setPrintRange((flags & PD_SELECTION) && !(flags & PD_NOSELECTION) ? QAbstractPrintDialog::Selection
                                                                               : QAbstractPrintDialog::AllPages);
    if (dialog.exec() != QDialog::Accepted)
        return result;
    result.accepted = true;
    result.copies = std::max(1, printer.copyCount());
    result.selectionChosen = dialog.printRange() == QAbstractPrintDialog::Selection;
    printer.setCopyCount(1);
    return result;
}

ClMyPrinter::ClMyPrinter(PrintDialogService* dialog)
    : m_dialog(dialog), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    m_font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    m_font.setPointSize(10);
    m_font.setBold(false);
}

ClMyPrinter::~ClMyPrinter()
{
    if (m_painter.isActive())
        m_painter.end();
}

double ClMyPrinter::twipsPerPixelX() const { return kTwipsPerInch / m_printer->resolution(); }

double ClMyPrinter::twipsPerPixelY() const { return kTwipsPerInch / m_printer->resolution(); }

// The margins come off the printable area here, not off the paper as in PrintRTF. A printable
// width of 8 inches is 11520 twips and leaves 11520 - 1440 - 720 = 9360.
float ClMyPrinter::availableWidth() const
{
    const QRect paint = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
    return float(paint.width() * twipsPerPixelX() - kLeftMargin - kRightMargin);
}

float ClMyPrinter::availableHeight() const
{
    const QRect paint = m_printer->pageLayout().paintRectPixels(m_printer->resolution());
    return float(paint.height() * twipsPerPixelY() - kTopMargin - kBottomMargin);
}

void ClMyPrinter::setFontBold(bool bold)
{
    m_font.setBold(bold);
    if (m_painter.isActive())
        m_painter.setFont(m_font);
}

float ClMyPrinter::lineHeight() const
{
    return float(QFontMetricsF(m_font, m_printer.get()).height() * twipsPerPixelY());
}

float ClMyPrinter::textWidth(const QString& text) const
{
    return float(QFontMetricsF(m_font, m_printer.get()).horizontalAdvance(text) * twipsPerPixelX());
}

// A refused begin is remembered in m_failed, so later output calls don't try again until
// startPrint or endPrint clears it.
bool ClMyPrinter::ensureDocument()
{
    if (m_painter.isActive())
        return true;
    if (m_failed)
        return false;
    if (!m_painter.begin(m_printer.get())) {
        m_failed = true;
        return false;
    }
    m_painter.setFont(m_font);
    return true;
}

void ClMyPrinter::setTextAreaOrigin()
{
    // Positions are kept in text-area coordinates; drawing adds the margins.
    m_printerX = 0;
    m_printerY = 0;
}

// The abort has to come before the painter ends, because ending it would complete the job.
void ClMyPrinter::abortPrint()
{
    if (m_painter.isActive()) {
        m_printer->abort();
        m_painter.end();
    }
}

// The failure is read before it is cleared, and the printer's state after the painter has ended,
// since finishing the job can fail as well.
bool ClMyPrinter::endPrint()
{
    const bool ok = !m_failed;
    if (m_painter.isActive())
        m_painter.end();
    m_failed = false;
    return ok && m_printer->printerState() != QPrinter::Error;
}

// A document still open is finished, not dropped, before the settings change. Orientation values
// other than 2 mean portrait, and colour modes other than 1 mean colour.
void ClMyPrinter::startPrint()
{
    if (m_painter.isActive())
        m_painter.end();
    m_failed = false;
    m_printer->setPageOrientation(m_orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_printer->setColorMode(m_colorMode == 1 ? QPrinter::GrayScale : QPrinter::Color);
    setTextAreaOrigin();
    m_currentX = 0;
    m_currentY = 0;
}

void ClMyPrinter::beginNewPage()
{
    if (ensureDocument())
        m_printer->newPage();
    setTextAreaOrigin();
    m_currentX = m_printerX;
    m_currentY = m_printerY;
}

// The separator stays at the end of its token, so "ab cd" with a blank gives "ab " and "cd". Only
// the separator's first character counts; with an empty one the whole rest is one token. A
// non-empty text gets shorter with each call, which ends the loop in printText.
QString ClMyPrinter::takeNextToken(QString& text, const QString& separator)
{
    const qsizetype p = separator.isEmpty() ? -1 : text.indexOf(separator.at(0));
    if (p < 0) {
        QString token = text;
        text.clear();
        return token;
    }
    QString token = text.left(p + 1);
    text.remove(0, p + 1);
    return token;
}

bool ClMyPrinter::ensureLinesFit(int lines)
{
    bool newPage = false;
    // One line more than asked for has to be free: lines = 2 with a line height of 240 and an
    // available height of 12816 turns the page once m_printerY is beyond 12816 - 720 = 12096.
    if (availableHeight() - lineHeight() * float(lines + 1) < m_printerY) {
        beginNewPage();
        newPage = true;
    }
    m_currentY = m_printerY;
    return newPage;
}

void ClMyPrinter::printLineBreak()
{
    m_printerX = 0;
    m_printerY += lineHeight();
}

// The stored position is copied to the printer's own, which then moves with the tokens. Just -1
// keeps a coordinate; other negative values become 0 in the setters.
void ClMyPrinter::printText(const QString& Text, float x, float y, const QString& mySeparator)
{
    if (x != -1)
        setCurrentX(x);
    if (y != -1)
        setCurrentY(y);
    m_printerX = m_currentX;
    m_printerY = m_currentY;
    // If the document can't be opened, nothing is drawn but the positions still advance, so the
    // caller's layout runs on as usual.
    ensureDocument();
    QString rest = Text;
    while (!rest.isEmpty()) {
        const QString token = takeNextToken(rest, mySeparator);
        if (m_printerX + textWidth(token) > availableWidth()) {
            printLineBreak();
            ensureLinesFit(2);
        }
        if (m_painter.isActive()) {
            const double ascent = QFontMetricsF(m_font, m_printer.get()).ascent();
            m_painter.drawText(QPointF((m_printerX + kLeftMargin) / twipsPerPixelX(),
                                       (m_printerY + kTopMargin) / twipsPerPixelY() + ascent),
                               token);
        }
        m_printerX += textWidth(token);
    }
    printLineBreak();
    ensureLinesFit(2);
    m_currentX = 0;
    m_currentY = m_printerY;
}

void ClMyPrinter::printVertLine(float vertSpace)
{
    ensureLinesFit(0);
    // Rounded to whole twips, halves to the even number.
    std::fesetround(FE_TONEAREST);
    // nearbyint follows the rounding mode set above: 245 * 0.5 = 122.5 becomes 122, 247 * 0.5 =
    // 123.5 becomes 124.
    const float d = float(std::nearbyint(double(lineHeight()) * vertSpace));
    m_currentY += d;
    if (ensureDocument()) {
        m_painter.save();
        m_painter.setPen(QPen(Qt::black, 0));
        const double yDevice = (m_currentY + kTopMargin) / twipsPerPixelY();
        m_painter.drawLine(QPointF(kLeftMargin / twipsPerPixelX(), yDevice),
                           QPointF((availableWidth() + kLeftMargin) / twipsPerPixelX(), yDevice));
        m_painter.restore();
    }
    m_currentY += d;
}

void ClMyPrinter::printGrid(const PrintGridSource& grid)
{
    const int columns = grid.columns();
    QList<float> widths(columns, 0);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < grid.rows(); ++r)
            widths[c] = std::max(widths[c], textWidth(grid.cellText(r, c) + QStringLiteral("XX")));
    const auto printRow = [&](int r) {
        float x = m_currentX;
        const float y = m_currentY;
        float bottom = y;
        for (int c = 0; c < columns; ++c) {
            printText(grid.cellText(r, c), x, y, QStringLiteral(" "));
            bottom = std::max(bottom, m_currentY);
            x += widths[c];
        }
        m_currentX = 0;
        m_currentY = bottom;
    };
    // The header rows are printed ahead of the first body row and again on a page that
    // ensureLinesFit has begun. A grid made up of header rows alone prints nothing.
    for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
        // Room for the row's line and the two a cell's own line break asks for, so a
        // row never breaks between its cells.
        const bool pageBegun = ensureLinesFit(3);
        if (r == grid.fixedRows() || pageBegun) {
            printVertLine(0.5f);
            for (int f = 0; f < grid.fixedRows(); ++f)
                printRow(f);
            printVertLine(0.5f);
        }
        printRow(r);
        printVertLine(0.2f);
    }
}

void ClMyPrinter::printPicture(const QImage& picture)
{
    if (picture.isNull() || !ensureDocument())
        return;
    const double x = m_currentX;
    const double y = m_currentY;
    const double w = availableWidth() - x;
    const double h = availableHeight() - y;
    if (w <= 0 || h <= 0)
        return;
    const double a = double(picture.width()) / picture.height();
    // The picture keeps its proportions and is scaled until one side fills the room: with 9000 x
    // 6000 free, a 200 x 100 picture (2 > 1.5) becomes 9000 x 4500 and a square one 6000 x 6000.
    const QSizeF size = a > w / h ? QSizeF(w, w / a) : QSizeF(a * h, h);
    const QRectF target((x + kLeftMargin) / twipsPerPixelX(), (y + kTopMargin) / twipsPerPixelY(),
                        size.width() / twipsPerPixelX(), size.height() / twipsPerPixelY());
    m_painter.drawImage(target, picture);
}

bool ClMyPrinter::setup(int printDlgFlags)
{
    if (!m_dialog)
        return false;
    const PrintDialogService::Result result = m_dialog->showPrintDialog(*m_printer, printDlgFlags);
    if (!result.accepted)
        return false;
    m_orientation = m_printer->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    // The PD_SELECTION bit passed in gives way to the user's choice: 0x9 becomes 0x8 when the
    // selection wasn't chosen. After a cancelled dialog the earlier settings stay.
    m_flags = result.selectionChosen ? (printDlgFlags | PD_SELECTION) : (printDlgFlags & ~PD_SELECTION);
    m_copies = std::max(1, result.copies);
    m_colorMode = m_printer->colorMode() == QPrinter::GrayScale ? 1 : 2;
    m_printer->setCopyCount(1);
    return true;
}

void ClMyPrinter::PrintRTF(const QTextDocument& document)
{
    printRichTextPages(document, kLeftMargin, kTopMargin, kRightMargin, kBottomMargin);
}

void ClMyPrinter::printRichTextPages(const QTextDocument& document, float left, float top, float right,
                                     float bottom)
{
    if (!ensureDocument())
        return;
    const int resolution = m_printer->resolution();
    const QPageLayout layout = m_printer->pageLayout();
    const QRect paper = layout.fullRectPixels(resolution);
    const QRect paint = layout.paintRectPixels(resolution);
    // Margins count from the paper's edges; drawing starts at the printable area.
    const double offX = std::round((paint.left() - paper.left()) * twipsPerPixelX());
    const double offY = std::round((paint.top() - paper.top()) * twipsPerPixelY());
    // A left margin of 1440 on a printer whose printable area starts 240 twips in leaves 1200
    // twips, or 1000 pixels at 1200 dots per inch.
    const QRectF area(std::round(left - offX) / twipsPerPixelX(), std::round(top - offY) / twipsPerPixelY(),
                      std::round(paper.width() * twipsPerPixelX() - right - left) / twipsPerPixelX(),
                      std::round(paper.height() * twipsPerPixelY() - bottom - top) / twipsPerPixelY());
    if (area.width() <= 0 || area.height() <= 0)
        return;

    // The layout is changed below, so it works on a copy. Device, margin and page size have to be
    // set before the pages are counted.
    std::unique_ptr<QTextDocument> pages(document.clone());
    pages->documentLayout()->setPaintDevice(m_printer.get());
    pages->setDocumentMargin(0);
    pages->setPageSize(area.size());
    const int count = std::max(1, pages->pageCount());
    for (int page = 0; page < count; ++page) {
        if (page > 0)
            m_printer->newPage();
        m_painter.save();
        // The document is one tall strip: with a page height of 15000, page index 2 is moved up by
        // 30000 so that its part lands in the area.
        m_painter.translate(area.left(), area.top() - page * area.height());
        pages->drawContents(&m_painter, QRectF(0, page * area.height(), area.width(), area.height()));
        m_painter.restore();
    }
    setTextAreaOrigin();
}
