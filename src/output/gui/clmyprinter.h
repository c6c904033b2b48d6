#pragma once
// ClMyPrinter lays out printed pages: a text area inside fixed margins, a print
// position, text printed as paragraphs that wrap behind a separator character with
// page breaks when fewer than three lines are left, horizontal rules, a table, a
// picture, and rich text rendered page by page inside the margins. It also runs the
// print dialog and keeps what the user chose there. All positions and sizes are in
// twips (1/1440 inch); the text area's corner is (0, 0).
//
// The program holds one instance for the whole run. UI thread only.
#include <QImage>
#include <QPainter>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QTextDocument;
class QWidget;

// Print dialog flags (the values the printing commands pass and read back).
enum PrintDialogFlags : int {
    PD_SELECTION = 0x1,   // preselects the selection; on return: the user chose it
    PD_NOSELECTION = 0x4, // no selection to offer
    PD_NOPAGENUMS = 0x8,  // no page ranges
    PD_RETURNDC = 0x100,
};

// The print dialog. The real one shows QPrintDialog; tests answer it. On OK the
// printer is set up for the document (printer, orientation, colour mode); copies and
// whether the selection was chosen come back here, and the printer keeps one copy,
// since the printing commands print each copy themselves.
class PrintDialogService {
public:
    struct Result {
        bool accepted = false;
        int copies = 1;
        bool selectionChosen = false;
    };
    virtual ~PrintDialogService() = default;
    virtual Result showPrintDialog(QPrinter& printer, int flags) = 0;
};

// QPrintDialog over an owner window.
class QtPrintDialogService : public PrintDialogService {
public:
    explicit QtPrintDialogService(QWidget* owner = nullptr) : m_owner(owner) {}
    void setOwner(QWidget* owner) { m_owner = owner; }
    Result showPrintDialog(QPrinter& printer, int flags) override;

private:
    QWidget* m_owner;
};

// A table to print: rows and columns of texts, the first fixedRows of them a header.
class PrintGridSource {
public:
    virtual ~PrintGridSource() = default;
    virtual int rows() const = 0;
    virtual int columns() const = 0;
    virtual int fixedRows() const = 0;
    virtual QString cellText(int row, int column) const = 0;
};

class ClMyPrinter {
public:
    static constexpr float kLeftMargin = 1440;
    static constexpr float kTopMargin = 1152;
    static constexpr float kRightMargin = 720;
    static constexpr float kBottomMargin = 1152;

    // dialog: the print dialog used by setup (not owned; nullptr: none, setup fails).
    explicit ClMyPrinter(PrintDialogService* dialog = nullptr);
    ~ClMyPrinter();
    ClMyPrinter(const ClMyPrinter&) = delete;
    ClMyPrinter& operator=(const ClMyPrinter&) = delete;

    void setDialog(PrintDialogService* dialog) { m_dialog = dialog; }
    QPrinter& printer() { return *m_printer; }

    // The text area's right and bottom edges.
    float availableWidth() const;
    float availableHeight() const;
    float currentX() const { return m_currentX; }
    void setCurrentX(float x) { m_currentX = x < 0 ? 0 : x; }
    float currentY() const { return m_currentY; }
    void setCurrentY(float y) { m_currentY = y < 0 ? 0 : y; }
    bool fontBold() const { return m_font.bold(); }
    void setFontBold(bool bold);
    // 1 portrait, 2 landscape; applied by startPrint.
    int orientation() const { return m_orientation; }
    void setOrientation(int orientation) { m_orientation = orientation; }
    int Flags() const { return m_flags; }
    // 1 monochrome, 2 colour.
    int colorMode() const { return m_colorMode; }
    int copies() const { return m_copies; }

    // Drops the document under way; nothing of it is printed.
    void abortPrint();
    // Ends the document; it goes to the printer. False when the printer failed.
    bool endPrint();
    // A new document: orientation and colour mode applied, position (0, 0).
    void startPrint();
    void beginNewPage();
    // One paragraph at (x, y) (-1 keeps the stored coordinate); lines break behind
    // mySeparator; afterwards the position is at the start of the next free line.
    void printText(const QString& Text, float x, float y, const QString& mySeparator);
    void printGrid(const PrintGridSource& grid);
    void printPicture(const QImage& picture);
    // Room of vertSpace line heights, a rule across the text area, the same room again.
    void printVertLine(float vertSpace);
    // The print dialog with these flags; true when the user confirmed it.
    bool setup(int printDlgFlags);
    // The whole document, page by page, inside the four margins measured from the
    // paper's edges; an empty document prints one empty page.
    void PrintRTF(const QTextDocument& document);

    // True while a document is open (between its first output and its end).
    bool documentOpen() const { return m_painter.isActive(); }
    // The printer could not be used (the document could not begin, or it failed).
    bool failed() const { return m_failed; }

private:
    bool ensureLinesFit(int lines);
    void printRichTextPages(const QTextDocument& document, float left, float top, float right, float bottom);
    static QString takeNextToken(QString& text, const QString& separator);
    // Begins the document with the first output; false when the printer refused.
    bool ensureDocument();
    void setTextAreaOrigin();
    float lineHeight() const;
    float textWidth(const QString& text) const;
    void printLineBreak();
    double twipsPerPixelX() const;
    double twipsPerPixelY() const;

    PrintDialogService* m_dialog;
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    QFont m_font;
    float m_currentX = 0;
    float m_currentY = 0;
    // The printer's own position (twips, text-area coordinates).
    float m_printerX = 0;
    float m_printerY = 0;
    int m_orientation = 1;
    int m_colorMode = 2;
    int m_flags = 0;
    int m_copies = 0;
    bool m_failed = false;
};
