#pragma once

#include <memory>

namespace zk46 {

class TMainForm;
class Tgendb;
class Twindow_view;

// Builds a loaded document's window in the main window, hidden, with its
// first table laid out; the main window shows it. The window owns the
// document from then on. The window factory of every document type.
Twindow_view* open_document_window(std::unique_ptr<Tgendb> document);

// Gives every registered document type its window factory, and lets the main
// window's shared edit box and menu bar follow the active document window.
void install_document_windows(TMainForm& main_form);
// Closes every document window without asking and undoes
// install_document_windows (end of program, tests).
void uninstall_document_windows();

}  // namespace zk46
