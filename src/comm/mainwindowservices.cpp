/*
 * Picks a message box's answer from its button set and cancelIsDefault alone, and captions windows
 * with the application title.
 */
#include "comm/mainwindowservices.h"

#include "comm/productinfo.h"

QString MainWindowServices::windowCaption() const { return getApplicationTitle(); }

MessageAnswer MainWindowServices::defaultAnswer(const MessageBoxRequest& request)
{
    switch (request.buttons) {
    case MessageButtons::Ok:
        break;
    case MessageButtons::OkCancel:
        return request.cancelIsDefault ? MessageAnswer::Cancel : MessageAnswer::Ok;
    case MessageButtons::YesNo:
        return request.cancelIsDefault ? MessageAnswer::No : MessageAnswer::Yes;
    case MessageButtons::YesNoCancel:
        return request.cancelIsDefault ? MessageAnswer::Cancel : MessageAnswer::Yes;
    }
    // Ok boxes end here whatever cancelIsDefault says, as does a value outside the listed cases.
    return MessageAnswer::Ok;
}
