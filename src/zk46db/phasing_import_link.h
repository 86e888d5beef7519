#pragma once

#include "platform/installed.h"

namespace zk46 {

class Tzk46db;

// The Import Spreadsheet dialog as the panel document reaches it: it lives in
// a library above the document's, which the program installs.
class Tphasing_import_dialog {
public:
    virtual ~Tphasing_import_dialog() = default;
    // Shows the dialog modally for the document, then refreshes its views
    // however the dialog closed.
    virtual void import_phasing_spreadsheet(Tzk46db& db) = 0;
};

extern constinit Tinstalled<Tphasing_import_dialog> phasing_import_dialog;

}  // namespace zk46
