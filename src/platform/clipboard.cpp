#include "platform/clipboard.h"

#include "platform/exception.h"

namespace zk46 {

namespace {
clipboard_services* installed_clipboard = nullptr;
}

clipboard_services& clipboard()
{
    if (!installed_clipboard)
        throw Exception("No clipboard is installed");
    return *installed_clipboard;
}

clipboard_services* install_clipboard(clipboard_services* services)
{
    clipboard_services* previous = installed_clipboard;
    installed_clipboard = services;
    return previous;
}

}  // namespace zk46
