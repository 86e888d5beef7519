/*
 * Builds the print dialog from the caller's settings, runs it modally and writes the choices back
 * if the user accepts. The controls are children of a dialog on the stack, so they go when
 * choose() returns and their values must be read before that. The position of an entry in the
 * destination, sides and orientation lists carries its meaning, so the order in which entries are
 * added matters.
 */
#include "platform/qt/qt_print_dialog.h"

#include "platform/qt/convert.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

namespace zk46 {

// Returns false on cancel and leaves settings untouched; they are written only after the dialog is
// accepted.
bool qt_print_dialog::choose(const std::vector<std::string>& printer_names, bool page_numbers,
                             Tprint_settings& settings)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setWindowTitle(QStringLiteral("Print"));
    auto* form = new QFormLayout(&dialog);

    // The PDF file comes last, after the printers; it needs none installed.
    auto* printer = new QComboBox(&dialog);
    printer->setObjectName(QStringLiteral("Printer"));
    for (const std::string& name : printer_names)
        printer->addItem(to_qstring(name));
    // Equals the number of printers: with three they hold indexes 0 to 2 and the PDF entry is 3;
    // with none it is 0.
    const int pdf_file_index = printer->count();
    printer->addItem(QStringLiteral("PDF file"));
    const auto chosen = std::find(printer_names.begin(), printer_names.end(), settings.printer);
    int current = pdf_file_index;
    // A saved printer that is no longer listed falls back to the first one, and an empty list
    // leaves the PDF entry selected.
    if (!settings.to_pdf_file && !printer_names.empty())
        current = chosen == printer_names.end() ? 0 : static_cast<int>(chosen - printer_names.begin());
    printer->setCurrentIndex(current);
    form->addRow(QStringLiteral("&Printer:"), printer);

    auto* copies = new QSpinBox(&dialog);
    copies->setObjectName(QStringLiteral("Copies"));
    copies->setRange(1, 999);
    copies->setValue(std::max(1, settings.copies));
    form->addRow(QStringLiteral("&Copies:"), copies);

    auto* all_pages = new QRadioButton(QStringLiteral("&All pages"), &dialog);
    auto* some_pages = new QRadioButton(QStringLiteral("Pa&ges"), &dialog);
    auto* from = new QSpinBox(&dialog);
    auto* to = new QSpinBox(&dialog);
    from->setObjectName(QStringLiteral("FromPage"));
    to->setObjectName(QStringLiteral("ToPage"));
    from->setRange(1, 65535);
    to->setRange(1, 65535);
    from->setValue(settings.from_page);
    // 65535 stands for printing to the end, as set below, so the box shows 1 instead of that
    // number.
    to->setValue(settings.to_page < 65535 ? settings.to_page : 1);
    // The dialog opens on all pages even if settings hold a range; that range merely fills the two
    // boxes.
    all_pages->setChecked(true);
    auto* range = new QHBoxLayout;
    range->addWidget(all_pages);
    range->addWidget(some_pages);
    range->addWidget(from);
    range->addWidget(new QLabel(QStringLiteral("to"), &dialog));
    range->addWidget(to);
    form->addRow(QStringLiteral("Range:"), range);
    // Without page numbers a range cannot be chosen, and "All pages" stays the selected button.
    for (QWidget* w : {static_cast<QWidget*>(some_pages), static_cast<QWidget*>(from), static_cast<QWidget*>(to)})
        w->setEnabled(page_numbers);

    auto* sides = new QComboBox(&dialog);
    sides->setObjectName(QStringLiteral("Sides"));
    sides->addItems({QStringLiteral("As the printer is set"), QStringLiteral("One-sided"), QStringLiteral("Two-sided")});
    // The index is the stored value: 0 leaves it to the printer, 1 is one-sided, 2 two-sided. A
    // value outside that is clamped, so -1 becomes 0 and 5 becomes 2.
    sides->setCurrentIndex(std::clamp(settings.duplex, 0, 2));
    form->addRow(QStringLiteral("&Sides:"), sides);

    auto* orientation = new QComboBox(&dialog);
    orientation->setObjectName(QStringLiteral("Orientation"));
    orientation->addItems({QStringLiteral("As the printer is set"), QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    orientation->setCurrentIndex(std::clamp(settings.orientation, 0, 2));
    form->addRow(QStringLiteral("&Orientation:"), orientation);

    // Copies and sides are the printer's business.
    const auto follow_destination = [=] {
        const bool to_printer = printer->currentIndex() != pdf_file_index;
        copies->setEnabled(to_printer);
        sides->setEnabled(to_printer);
    };
    // Called once by hand because the initial index was set before the signal was connected.
    follow_destination();
    QObject::connect(printer, &QComboBox::currentIndexChanged, &dialog, follow_destination);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Print"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings.to_pdf_file = printer->currentIndex() == pdf_file_index;
    // For a PDF file the earlier printer name is kept, so it can be preselected another time.
    if (!settings.to_pdf_file)
        settings.printer = from_qstring(printer->currentText());
    settings.copies = copies->value();
    if (page_numbers && some_pages->isChecked()) {
        // The boxes may be filled in either order: 7 to 3 is stored as 3 to 7.
        settings.from_page = std::min(from->value(), to->value());
        settings.to_page = std::max(from->value(), to->value());
    } else {
        settings.from_page = 1;
        settings.to_page = 65535;
    }
    settings.duplex = sides->currentIndex();
    settings.orientation = orientation->currentIndex();
    return true;
}

}  // namespace zk46
