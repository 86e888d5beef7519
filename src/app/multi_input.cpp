/*
 * Asks for several values at once through ui() and checks typed texts against patterns.
 * multi_input_query() copies the caller's lists into standard vectors for that call and copies the
 * answers back only on success.
 */
#include "app/multi_input.h"

#include "util/match_pattern.h"
#include "platform/ui.h"

namespace zk46 {

int first_refused_field(const std::vector<std::string>& texts, const vec<std::string>& patterns)
{
    for (int k = 0; k < static_cast<int>(texts.size()); ++k) {
        // Stops at the first refusal, so a bad pattern behind it is not noticed until the fields
        // before it match. There must be a pattern for each text.
        if (!anchored_match(texts[static_cast<std::size_t>(k)], patterns[k]))
            return k;
    }
    return -1;
}

bool multi_input_query(const std::string& title, const vec<std::string>& labels, vec<std::string>& values,
                       const vec<std::string>& patterns)
{
    // Lists shorter than the labels fail here, before any window opens.
    std::vector<std::string> label_texts;
    // The call works on this copy, so values keeps its old contents on Cancel.
    std::vector<std::string> texts;
    std::vector<std::string> pattern_texts;
    for (int i = 0; i < labels.count(); ++i) {
        label_texts.push_back(labels[i]);
        texts.push_back(values[i]);
        pattern_texts.push_back(patterns[i]);
    }
    if (!ui().multi_input(title, label_texts, texts, pattern_texts))
        return false;
    for (int i = 0; i < labels.count(); ++i)
        values[i] = std::move(texts[static_cast<std::size_t>(i)]);
    return true;
}

}  // namespace zk46
