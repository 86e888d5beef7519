#pragma once

#include <string>

namespace zk46 {

class Twindow_view;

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
    // The document window; not owned (the window owns the document).
    Twindow_view* window = nullptr;
};

}  // namespace zk46
