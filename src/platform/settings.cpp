#include "platform/settings.h"

#include "platform/exception.h"

namespace zk46 {

namespace {
settings_store* installed_settings = nullptr;
}

settings_store& settings()
{
    if (!installed_settings)
        throw Exception("No settings store is installed");
    return *installed_settings;
}

settings_store* install_settings(settings_store* store)
{
    settings_store* previous = installed_settings;
    installed_settings = store;
    return previous;
}

}  // namespace zk46
