/*
 * Builds the About dialog entirely in code and serves its three links. The constructor creates the
 * labels, names them, lays them out in a grid and freezes the size at the end, when the layout
 * knows what the texts need. The two web links open their page through shellOpen; the mail link
 * asks the stored callback for the configuration report and hands it to the mail client.
 */
#include "mainwindow/frmabout.h"

#include "core/process.h"
#include "mainwindow/dialoglinks.h"
#include "mainwindow/statuswidgets.h"
#include "model/productinfo.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

frmAbout::frmAbout(std::function<QString()> configurationReport, QWidget* parent)
    : QDialog(parent), m_configurationReport(std::move(configurationReport))
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Travinel"));
    // The flags are set as a whole, so the title bar gets a close button but none for minimizing
    // or maximizing.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 8, 16, 12);
    grid->setHorizontalSpacing(16);
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap(QStringLiteral(":/pictures/dialogs/product64.png")));
    // A twip is 1/1440 inch, so 960 twips are 64 pixels at 96 dpi.
    picture->setFixedSize(twipsToPixels(this, 960), twipsToPixels(this, 960));
    grid->addWidget(picture, 0, 0, Qt::AlignTop);

    auto* title = new QLabel(getProductName(), this);
    QFont titleFont = title->font();
    // The factor is 1.25: a 9 point dialog font gives an 11.25 point title, and another base size
    // grows in proportion.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 11.25 / 9.0);
    title->setFont(titleFont);
    auto* version = new QLabel(getVersionText(), this);
    auto* description = new QLabel(QStringLiteral("A development tool for serial communication protocols. "), this);
    auto* notice = new QLabel(QStringLiteral("Copyright (C) the Travinel developers. Travinel and Travinel Studio are "
                                             "names of the Travinel project."),
                              this);
    auto* warranty =
        new QLabel(QStringLiteral("This program is provided as it is, without warranty of any kind."), this);
    auto* news = new QLabel(QStringLiteral("Free updates and other news on Travinel -"), this);
    LinkLabel* newsLink = makeHighlightLink(newsPageAddress(), this);
    LinkLabel* webLink = makeHighlightLink(homePageAddress(), this);
    LinkLabel* mailLink = makeHighlightLink(getSupportAddress(), this);
    for (QLabel* label : {description, notice, warranty})
        label->setWordWrap(true);
    title->setObjectName(QStringLiteral("lblTitle"));
    version->setObjectName(QStringLiteral("lblVersion"));
    description->setObjectName(QStringLiteral("lblDescription"));
    notice->setObjectName(QStringLiteral("lblNotice"));
    warranty->setObjectName(QStringLiteral("lblWarranty"));
    news->setObjectName(QStringLiteral("labDlNews"));
    newsLink->setObjectName(QStringLiteral("labWebNews"));
    webLink->setObjectName(QStringLiteral("labWeb"));
    mailLink->setObjectName(QStringLiteral("labEmail"));

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(title);
    text->addWidget(version);
    text->addWidget(description);
    text->addSpacing(6);
    text->addWidget(notice);
    text->addWidget(warranty);
    text->addSpacing(12);
    text->addWidget(news);
    text->addWidget(newsLink);
    text->addStretch(1);
    grid->addLayout(text, 0, 1, 1, 2);
    // The grid has three columns. Row 0 holds the picture and the texts, row 1 this line across
    // the full width, rows 2 and 3 the links, with OK at the right spanning both.
    grid->addWidget(makeGreySeparator(this), 1, 0, 1, 3);
    grid->addWidget(webLink, 2, 1);
    grid->addWidget(mailLink, 3, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setMinimumSize(twipsToPixels(this, 1470), twipsToPixels(this, 345));
    grid->addWidget(ok, 2, 2, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);

    connect(newsLink, &LinkLabel::clicked, this, &frmAbout::labWebNews_Click);
    connect(webLink, &LinkLabel::clicked, this, &frmAbout::labWeb_Click);
    connect(mailLink, &LinkLabel::clicked, this, &frmAbout::labEmail_Click);
    // OK is also the cancel button; Esc rejects, which closes the dialog the same way.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Must come after the last widget is added, because sizeHint measures the finished layout. The
    // minimum is 418 by 354 pixels at 96 dpi; longer texts or larger fonts make the dialog bigger.
    setFixedSize(sizeHint().expandedTo(QSize(twipsToPixels(this, 6270), twipsToPixels(this, 5310))));
}

void frmAbout::labWebNews_Click() { shellOpen(newsPageAddress()); }

void frmAbout::labWeb_Click() { shellOpen(homePageAddress()); }

void frmAbout::labEmail_Click()
{
    // The report is fetched at the click, so it describes the configuration of that moment;
    // without a callback the mail carries just the introductory words.
    const QString report = m_configurationReport ? m_configurationReport() : QString();
    openMailClient(getSupportAddress(), QString(), QStringLiteral("My Travinel configuration is: ") + report);
}
