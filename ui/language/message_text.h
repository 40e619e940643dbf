#pragma once

#include <QString>
#include <initializer_list>
#include <string_view>

#include "core/text/messages.h"

namespace larkvault {

// A message of the message table as Qt text, fetched at each use.
inline QString MsgText(std::string_view key) {
    return QString::fromStdString(Msg(key));
}

// A format message filled with args, as Qt text.
inline QString FormatMsgText(std::string_view key, std::initializer_list<FormatArg> args) {
    return QString::fromStdString(FormatMsg(key, args));
}

}  // namespace larkvault
