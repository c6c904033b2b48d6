/*
 * Supplies the caption and message-box answers a window gives when it doesn't override them.
 */
#include "model/mainwindowservices.h"

#include "model/productinfo.h"

QString MainWindowServices::windowCaption() const { return getApplicationTitle(); }

MessageAnswer defaultMessageAnswer(const MessageBoxRequest& request)
{
    switch (request.buttons) {
    case MessageButtons::Ok:
        break;
    case MessageButtons::OkCancel:
        return request.cancelIsDefault ? MessageAnswer::Cancel : MessageAnswer::Ok;
    case MessageButtons::YesNo:
        return request.noIsDefault ? MessageAnswer::No : MessageAnswer::Yes;
    case MessageButtons::YesNoCancel:
        // Cancel is tested first, so it wins when both default flags are set.
        return request.cancelIsDefault ? MessageAnswer::Cancel
               : request.noIsDefault   ? MessageAnswer::No
                                       : MessageAnswer::Yes;
    }
    // Reached for Ok boxes, and for a value outside the enumeration.
    return MessageAnswer::Ok;
}
