#pragma once

#include "platform/text_buffer.h"

#include <QPlainTextEdit>

#include <functional>

namespace zk46 {

// The editor of a text table (scripts, notes). The table's Ttext_buffer is
// the model: the editor shows it again whenever it changes, and every change
// the user makes goes back into the buffer at once.
class TTextView final : public QPlainTextEdit, public Ttext_buffer_view {
public:
    // The longest text a user may type or paste, in characters.
    static constexpr int max_text_chars = Ttext_buffer::max_text_chars;

    // changed runs after each change the user made.
    TTextView(QWidget* parent, Ttext_buffer& buffer, std::function<void()> changed);
    ~TTextView() override;

    // Ttext_buffer_view
    void text_replaced() override;
    void lock_changed() override;
    void selection_changed() override;

    // What Undo and Redo take back once the editor's own history is spent: a
    // command that replaced the whole text (the editor starts its own history
    // anew then) recorded it in the document. Each returns whether it did anything.
    void set_document_history(std::function<bool()> undo, std::function<bool()> redo);
    // Undo and Redo: the editor's own history first, then the document's.
    void undo_step();
    void redo_step();

    // Pastes the clipboard's text with every tab as four spaces, as one undo step.
    void paste_expanded();
    // The Delete key's work: the selection, or the character after the caret.
    void delete_forward();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Inserts at the caret what still fits under max_text_chars.
    void insert_within_limit(const QString& text);
    // Characters the text may still grow by once the selection is replaced.
    [[nodiscard]] int room_left() const;
    void on_text_changed();
    void on_cursor_moved();

    Ttext_buffer& buffer;
    std::function<void()> changed;
    std::function<bool()> document_undo;
    std::function<bool()> document_redo;
    // Set while the editor is being made to show the buffer: that is no user change.
    bool mirroring = false;
};

}  // namespace zk46
