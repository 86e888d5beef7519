#include "platform/progress_view.h"

#include "platform/exception.h"

namespace zk46 {

namespace {
progress_view* installed_progress = nullptr;
}

progress_view& progress()
{
    if (!installed_progress)
        throw Exception("No progress dialog is installed");
    return *installed_progress;
}

progress_view* install_progress(progress_view* view)
{
    progress_view* previous = installed_progress;
    installed_progress = view;
    return previous;
}

}  // namespace zk46
