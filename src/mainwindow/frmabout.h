#pragma once
// The About dialog: product name and version, a line on what the program is, the
// maker's notices and links to its web pages and to the e-mail support, whose mail
// carries the program's configuration report.
#include <QDialog>

#include <functional>

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // configurationReport gives the short report that the support mail carries.
    // Its controls are found by their names: lblTitle, lblVersion, lblDescription,
    // lblNotice, lblWarranty, labDlNews, the links labWebNews, labWeb, labEmail, cmdOK.
    explicit frmAbout(std::function<QString()> configurationReport, QWidget* parent = nullptr);

    void labWebNews_Click();
    void labWeb_Click();
    void labEmail_Click();

private:
    std::function<QString()> m_configurationReport;
};
