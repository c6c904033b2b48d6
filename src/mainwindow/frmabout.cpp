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
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 8, 16, 12);
    grid->setHorizontalSpacing(16);
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap(QStringLiteral(":/pictures/dialogs/product64.png")));
    picture->setFixedSize(twipsToPixels(this, 960), twipsToPixels(this, 960));
    grid->addWidget(picture, 0, 0, Qt::AlignTop);

    lblTitle = new QLabel(this);
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 11.25 / 9.0);
    lblTitle->setFont(titleFont);
    lblVersion = new QLabel(this);
    lblDescription = new QLabel(QStringLiteral("A development tool for serial communication protocols. "), this);
    lblNotice = new QLabel(QStringLiteral("Copyright (C) the Travinel developers. Travinel and Travinel Studio are "
                                          "names of the Travinel project."),
                           this);
    lblWarranty = new QLabel(QStringLiteral("This program is provided as it is, without warranty of any kind."), this);
    labDlNews = new QLabel(QStringLiteral("Free updates and other news on Travinel -"), this);
    labWebNews = makeHighlightLink(newsPageAddress(), this);
    labWeb = makeHighlightLink(homePageAddress(), this);
    labEmail = makeHighlightLink(getSupportAddress(), this);
    for (QLabel* label : {lblDescription, lblNotice, lblWarranty})
        label->setWordWrap(true);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(lblTitle);
    text->addWidget(lblVersion);
    text->addWidget(lblDescription);
    text->addSpacing(6);
    text->addWidget(lblNotice);
    text->addWidget(lblWarranty);
    text->addSpacing(12);
    text->addWidget(labDlNews);
    text->addWidget(labWebNews);
    text->addStretch(1);
    grid->addLayout(text, 0, 1, 1, 2);
    grid->addWidget(makeGreySeparator(this), 1, 0, 1, 3);
    grid->addWidget(labWeb, 2, 1);
    grid->addWidget(labEmail, 3, 1);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdOK->setMinimumSize(twipsToPixels(this, 1470), twipsToPixels(this, 345));
    grid->addWidget(cmdOK, 2, 2, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);

    connect(labWebNews, &LinkLabel::clicked, this, &frmAbout::labWebNews_Click);
    connect(labWeb, &LinkLabel::clicked, this, &frmAbout::labWeb_Click);
    connect(labEmail, &LinkLabel::clicked, this, &frmAbout::labEmail_Click);
    // OK is also the cancel button; Esc rejects, which closes the dialog the same way.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    lblTitle->setText(getProductName());
    lblVersion->setText(getVersionText());

    setFixedSize(sizeHint().expandedTo(QSize(twipsToPixels(this, 6270), twipsToPixels(this, 5310))));
}

void frmAbout::labWebNews_Click() { shellOpen(newsPageAddress()); }

void frmAbout::labWeb_Click() { shellOpen(homePageAddress()); }

void frmAbout::labEmail_Click()
{
    const QString report = m_configurationReport ? m_configurationReport() : QString();
    openMailClient(getSupportAddress(), QString(), QStringLiteral("My Travinel configuration is: ") + report);
}
