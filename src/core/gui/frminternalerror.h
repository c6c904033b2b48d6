#pragma once
// The internal-error window: tells the user that the program ends and offers to
// mail the details to support.
#include "core/internalerror.h"

#include <QDialog>

class QPlainTextEdit;

class frmInternalError : public QDialog {
    Q_OBJECT
public:
    explicit frmInternalError(QWidget* parent = nullptr);

    QString errDescription;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sendErrorInformation();

    QPlainTextEdit* m_details = nullptr; // txtErr
};

// Shows frmInternalError modally for every report.
class GuiInternalErrorPresenter : public InternalErrorPresenter {
public:
    void present(const QString& details) override;
};
