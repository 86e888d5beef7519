#include "platform/qt/qt_cell_editor_box.h"

#include "platform/qt/convert.h"

#include <QApplication>
#include <QLineEdit>

namespace zk46 {

std::string qt_cell_editor_box::text() const
{
    return from_qstring(box.text());
}

void qt_cell_editor_box::set_text(std::string_view text)
{
    // The program's own writes are no typing: textEdited stays quiet for them.
    box.setText(to_qstring(text));
}

void qt_cell_editor_box::set_masked(bool masked)
{
    box.setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void qt_cell_editor_box::set_colour(Tcolour colour)
{
    QPalette colours = box.palette();
    // System colours are the desktop's own: the box keeps its usual look.
    const QColor base = is_system_colour(colour)
                            ? QApplication::palette().color(QPalette::Base)
                            : QColor(red_of(colour), green_of(colour), blue_of(colour));
    colours.setColor(QPalette::Base, base);
    box.setPalette(colours);
}

void qt_cell_editor_box::set_enabled(bool enabled)
{
    box.setEnabled(enabled);
}

void qt_cell_editor_box::set_read_only(bool read_only)
{
    box.setReadOnly(read_only);
}

void qt_cell_editor_box::set_max_length(int length)
{
    // QLineEdit's own default is its "no limit".
    box.setMaxLength(length > 0 ? length : 32767);
}

void qt_cell_editor_box::release_focus()
{
    if (box.hasFocus())
        box.clearFocus();
}

}  // namespace zk46
