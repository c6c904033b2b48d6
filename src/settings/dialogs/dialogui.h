#pragma once
// The modal pieces a settings dialog puts before the user besides itself: message
// boxes and the colour chooser. Tests answer them through their own form.
#include "model/mainwindowservices.h"

#include <QColor>

#include <functional>
#include <optional>

class QWidget;

class DialogUi {
public:
    virtual ~DialogUi() = default;
    // A modal message box over parent.
    virtual MessageAnswer messageBox(QWidget* parent, const MessageBoxRequest& request) = 0;
    // The chosen colour, or nothing when the user cancelled.
    virtual std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) = 0;
};

// QMessageBox and QColorDialog. A box's Help button opens the topic and leaves the
// box open.
class QtDialogUi : public DialogUi {
public:
    explicit QtDialogUi(std::function<void(int contextId)> showHelp = {}) : m_showHelp(std::move(showHelp)) {}
    MessageAnswer messageBox(QWidget* parent, const MessageBoxRequest& request) override;
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) override;

private:
    std::function<void(int)> m_showHelp;
};
