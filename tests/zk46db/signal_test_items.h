#pragma once

#include "zk46db/signal_items.h"

#include <charconv>
#include <sstream>
#include <string>
#include <string_view>

namespace zk46::test {

// A sequence written compactly: "R" an endless repeat, "R3" a counted one,
// "E" a repeat end, "A/1000" message A for 1000 ms, "-/500" silence,
// "A/0/5,10" with period constraints. Levels follow the nesting (an end that
// closes nothing stays at 0).
inline Tsignal_items signal_items(std::string_view text)
{
    Tsignal_items list;
    int depth = 0;
    std::istringstream words{std::string(text)};
    std::string word;
    while (words >> word) {
        if (word == "E") {
            depth = depth > 0 ? depth - 1 : 0;
            auto end = create_repeat_end();
            end->level = depth;
            list.push_back(std::move(end));
        } else if (word[0] == 'R') {
            auto begin = create_repeat_begin();
            begin->level = depth++;
            if (word.size() > 1)
                begin->set_count(static_cast<std::uint32_t>(std::stoul(word.substr(1))));
            list.push_back(std::move(begin));
        } else {
            auto segment = create_signal_segment();
            segment->level = depth;
            const std::size_t slash = word.find('/');
            const std::size_t second = word.find('/', slash + 1);
            if (word.substr(0, slash) != "-")
                segment->message = word.substr(0, slash);
            segment->period = static_cast<std::uint32_t>(std::stoul(word.substr(slash + 1, second - slash - 1)));
            if (second != std::string::npos) {
                std::istringstream constraints(word.substr(second + 1));
                std::string c;
                while (std::getline(constraints, c, ','))
                    segment->period_constraints.push_back(std::stoi(c));
            }
            list.push_back(std::move(segment));
        }
    }
    return list;
}

// The items as the builder lists them, one per line, with their constraints.
inline std::string listing(const Tsignal_items& list)
{
    std::string text;
    for (const auto& item : list) {
        text += item->ToString();
        if (const TSignalSegmentObject* segment = as_segment(item.get()); segment && !segment->period_constraints.empty()) {
            text += " [";
            for (std::size_t i = 0; i < segment->period_constraints.size(); ++i)
                text += (i ? "," : "") + std::to_string(segment->period_constraints[i]);
            text += "]";
        }
        text += '\n';
    }
    return text;
}

inline std::string listing(std::string_view text)
{
    return listing(signal_items(text));
}

}  // namespace zk46::test
