#pragma once

#include "platform/ui/ModalResult.h"

#include <QString>

namespace platform::ui {

enum class MessageType { Warning, Error, Information, Confirmation };

enum class MessageButtons { Ok, YesNo };

// Every message box of the library goes through here (QMessageBox underneath), so texts, icons and
// buttons are consistent and tests can answer them. Returns Yes, No or Ok.
ModalResult messageDlg(const QString& text, MessageType type, MessageButtons buttons);

inline bool confirm(const QString& text) {
    return messageDlg(text, MessageType::Confirmation, MessageButtons::YesNo) == ModalResult::Yes;
}
inline void warn(const QString& text) {
    messageDlg(text, MessageType::Warning, MessageButtons::Ok);
}

} // namespace platform::ui
