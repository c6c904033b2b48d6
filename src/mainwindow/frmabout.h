#pragma once
// The About dialog: product name and version, a line on what the program is, the
// maker's notices and links to its web pages and to the e-mail support, whose mail
// carries the program's configuration report.
#include <QDialog>

#include <functional>

class LinkLabel;
class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // configurationReport gives the short report that the support mail carries.
    explicit frmAbout(std::function<QString()> configurationReport, QWidget* parent = nullptr);

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblNotice = nullptr;
    QLabel* lblWarranty = nullptr;
    QLabel* labDlNews = nullptr;
    LinkLabel* labWebNews = nullptr;
    LinkLabel* labWeb = nullptr;
    LinkLabel* labEmail = nullptr;
    QPushButton* cmdOK = nullptr;

    void labWebNews_Click();
    void labWeb_Click();
    void labEmail_Click();

private:
    std::function<QString()> m_configurationReport;
};
