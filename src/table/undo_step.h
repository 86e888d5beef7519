#pragma once

#include <string>
#include <string_view>

namespace zk46 {

class Tgendb;

// One user command as one undo step: every cell the command changes through
// the table's editing members while the step lives is recorded, and leaving
// the scope closes those records into one group under the description (no
// group when nothing was recorded). Leaving by an exception puts the recorded
// cells back as they were and drops the records; the exception goes on.
// Steps opened inside a step belong to the outermost one. A null document
// records nothing.
class Tundo_step {
public:
    Tundo_step(Tgendb* document, std::string_view description);
    ~Tundo_step() noexcept(false);  // a step that cannot be closed fails its command

    Tundo_step(const Tundo_step&) = delete;
    Tundo_step& operator=(const Tundo_step&) = delete;

private:
    Tgendb* document;
    std::string description;
    int exceptions_at_start;
};

}  // namespace zk46
