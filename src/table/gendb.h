#pragma once

#include <string>

namespace zk46 {

// The generic document: a named file made of tables. Every document type
// derives from it.
class Tgendb {
public:
    Tgendb() = default;
    virtual ~Tgendb();

    Tgendb(const Tgendb&) = delete;
    Tgendb& operator=(const Tgendb&) = delete;

    std::string file_name;
    std::string extension;
    std::string template_extension;
    std::string type_name;
    std::string panel_marker;
    bool modified = false;
};

}  // namespace zk46
