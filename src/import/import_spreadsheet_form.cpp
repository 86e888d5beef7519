// The panel document first: its members are named as Qt's keywords are.
#include "zk46db/zk46db.h"

#include "import/import_spreadsheet_form.h"

#include "platform/qt/convert.h"
#include "platform/qt/form_border.h"
#include "platform/qt/form_placement.h"
#include "platform/qt/guarded.h"
#include "platform/ui.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <filesystem>
#include <optional>

namespace zk46 {

namespace {

QLabel* label_at(QWidget* parent, const char* name, const char* caption, int left, int top)
{
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    // Callers pass the same top for a label and its edit; the 3 pixels bring the caption level
    // with the text in the 23-pixel box, so 165 puts the label at 168.
    label->move(left, top + 3);
    label->adjustSize();
    return label;
}

QLineEdit* edit_at(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(left, top, width, 23);
    return edit;
}

QPushButton* button_at(QWidget* parent, const char* name, const char* caption, int left, int top)
{
    // The parent owns the widget and deletes it, here as in the two helpers above, so the form's
    // pointers need no clean-up.
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, top, 75, 25);
    return button;
}

// A workbook of a few megabytes takes a second or more to open or to read a
// sheet of: the status line says what is read, under the busy cursor, until
// it is done.
class reading_status {
public:
    reading_status(QLabel& line, const QString& text) : line(line)
    {
        line.setText(text);
        // The dialog is drawn again first: the sheet list's closing leaves a
        // hole over the dialog until it is.
        ui().process_pending_events();
        // Taken after the pending events are handled, and released after the destructor has
        // cleared the line. Both also happen when opening or reading raises, because the object
        // leaves scope.
        busy.emplace();
    }
    ~reading_status() { line.clear(); }

    reading_status(const reading_status&) = delete;
    reading_status& operator=(const reading_status&) = delete;

private:
    // The label must outlive this object; the form passes its own LabelStatus from within a
    // handler.
    QLabel& line;
    std::optional<Tbusy_cursor> busy;
};

}  // namespace

TImportSpreadsheetForm::TImportSpreadsheetForm(QWidget* owner, Tzk46db& db)
    : QDialog(owner), import(db, reader)
{
    set_form_border(*this, border_style::dialog, system_menu);
    setObjectName(QStringLiteral("ImportSpreadsheetForm"));
    setWindowTitle(QStringLiteral("Import Spreadsheet"));
    QFont face(QStringLiteral("Segoe UI"));
    face.setPixelSize(12);
    // Set before the labels are made: label_at sizes each one with the font it inherits at that
    // moment and does not measure again. The size is in pixels because the layout below is too.
    setFont(face);
    setFixedSize(564, 307);

    LabelFileName = label_at(this, "LabelFileName", "Filename:", 24, 21);
    EditFileName = edit_at(this, "EditFileName", 88, 21, 385);
    // Only the file button fills it: drawn on the dialog's face, as a box
    // that takes no typing, and passed over by the keyboard.
    EditFileName->setReadOnly(true);
    EditFileName->setFocusPolicy(Qt::NoFocus);
    QPalette face_colours = EditFileName->palette();
    face_colours.setColor(QPalette::Base, face_colours.color(QPalette::Window));
    EditFileName->setPalette(face_colours);
    ButtonFileOpen = button_at(this, "ButtonFileOpen", "...", 479, 19);
    LabelWorksheet = label_at(this, "LabelWorksheet", "Worksheet:", 24, 69);
    ComboBoxWorksheet = new QComboBox(this);
    ComboBoxWorksheet->setObjectName(QStringLiteral("ComboBoxWorksheet"));
    ComboBoxWorksheet->setGeometry(88, 69, 385, 23);
    LabelWorksheet->setBuddy(ComboBoxWorksheet);

    RadioGroupWorksheetMode = new QGroupBox(QStringLiteral("Worksheet Mode"), this);
    RadioGroupWorksheetMode->setObjectName(QStringLiteral("RadioGroupWorksheetMode"));
    RadioGroupWorksheetMode->setGeometry(24, 107, 449, 44);
    auto* modes = new QHBoxLayout(RadioGroupWorksheetMode);
    modes->setContentsMargins(8, 0, 8, 2);
    AllZonesOnOneSheet = new QRadioButton(QStringLiteral("All Phasing Zones on One Sheet"), RadioGroupWorksheetMode);
    OneZonePerSheet = new QRadioButton(QStringLiteral("One Phasing Zone per Sheet"), RadioGroupWorksheetMode);
    modes->addWidget(AllZonesOnOneSheet, 1);
    modes->addWidget(OneZonePerSheet, 1);
    // Radio buttons with the same parent exclude each other, so choosing one clears the other. One
    // is checked from the start, so a mode is set even if the user touches neither.
    AllZonesOnOneSheet->setChecked(true);

    // The layout settings: two columns of a label and its edit.
    const struct {
        // References to the form's own members: the loop below stores the new widgets through
        // them, so each row of the table fills two fields.
        QLabel*& label;
        const char* label_name;
        const char* caption;
        QLineEdit*& edit;
        const char* edit_name;
        int left;
        int top;
    } settings[] = {
        {LabelStageCol, "LabelStageCol", "Stage Column:", EditStageCol, "EditStageCol", 24, 165},
        {LabelPhasingZoneCol, "LabelPhasingZoneCol", "Phasing Zone Column:", EditPhasingZoneCol, "EditPhasingZoneCol",
         24, 192},
        {LabelStartSheetPhasingZone, "LabelStartSheetPhasingZone", "Start Sheet Phasing Zone:", EditFirstSheetZone,
         "EditFirstSheetZone", 24, 219},
        {LabelZoneNumRow, "LabelZoneNumRow", "Zone Number Row:", EditZoneNumRow, "EditZoneNumRow", 281, 165},
        {LabelZoneNameRow, "LabelZoneNameRow", "Zone Name Row:", EditZoneNameRow, "EditZoneNameRow", 281, 192},
        {LabelStartAtRow, "LabelStartAtRow", "Start at Row:", EditStartAtRow, "EditStartAtRow", 281, 219},
    };
    for (const auto& setting : settings) {
        setting.label = label_at(this, setting.label_name, setting.caption, setting.left, setting.top);
        // The left column's labels start at 24 and their edits at 172; the right column's start at
        // 281 and 416.
        setting.edit = edit_at(this, setting.edit_name, setting.left == 24 ? 172 : 416, setting.top, 41);
    }
    for (QLineEdit* column : {EditStageCol, EditPhasingZoneCol}) {
        // Two letters reach as far as column ZZ, the 702nd. textChanged also fires when code sets
        // the text, so detected columns go through EditColChange like typed ones.
        column->setMaxLength(2);
        connect(column, &QLineEdit::textChanged, this, [this, column] { guarded([&] { EditColChange(column); }); });
    }
    // Numbers are typed as digits only.
    const auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (QLineEdit* number : {EditFirstSheetZone, EditZoneNumRow, EditZoneNameRow, EditStartAtRow})
        number->setValidator(digits);

    ButtonOK = button_at(this, "ButtonOK", "OK", 400, 274);
    ButtonOK->setDefault(true);
    ButtonCancel = button_at(this, "ButtonCancel", "Cancel", 481, 274);
    LabelStatus = new QLabel(this);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    LabelStatus->setGeometry(24, 278, 360, 17);

    QWidget* order[] = {ButtonFileOpen, ComboBoxWorksheet,  AllZonesOnOneSheet, OneZonePerSheet, EditStageCol,
                        EditPhasingZoneCol, EditFirstSheetZone, EditZoneNumRow, EditZoneNameRow, EditStartAtRow,
                        ButtonOK, ButtonCancel};
    // setTabOrder links two widgets at a time, so the chain is made of neighbouring pairs and
    // stops at the last but one. The file name box is left out, as it takes no focus.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);

    // The handlers run inside guarded because an exception must not leave a Qt slot, and opening
    // or reading a workbook can fail.
    connect(ButtonFileOpen, &QPushButton::clicked, this, [this] { guarded([this] { ButtonFileOpenClick(); }); });
    // activated comes only from a choice by the user, not from clear, addItem or setCurrentIndex,
    // so filling the list reads no sheet. It also comes when the same sheet is chosen again, which
    // reads it and detects its layout anew.
    connect(ComboBoxWorksheet, &QComboBox::activated, this,
            [this](int index) { guarded([this, index] { ComboBoxWorksheetChange(index); }); });
    for (QRadioButton* mode : {AllZonesOnOneSheet, OneZonePerSheet})
        connect(mode, &QRadioButton::clicked, this, [this] { guarded([this] { update_controls(); }); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { guarded([this] { ButtonOKClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (owner)
        keep_centred_on(*this, *owner);
    // Puts the controls into their first state: no file and no sheet yet, one sheet for the zones.
    update_controls();
}

void TImportSpreadsheetForm::update_controls()
{
    // The enabling follows from three facts read afresh from the widgets, so nothing has to be
    // remembered between calls. Whatever changes the file, the sheet or the mode must call this
    // afterwards.
    const Timport_form_enabling on = import_form_enabling(!EditFileName->text().isEmpty(),
                                                          ComboBoxWorksheet->currentIndex() >= 0,
                                                          OneZonePerSheet->isChecked());
    LabelWorksheet->setEnabled(on.worksheet);
    ComboBoxWorksheet->setEnabled(on.worksheet);
    // Disabling the group box disables the two radio buttons inside it, so they are not listed.
    for (QWidget* setting :
         std::initializer_list<QWidget*>{RadioGroupWorksheetMode, LabelStageCol, EditStageCol, LabelPhasingZoneCol,
                                         EditPhasingZoneCol, LabelZoneNumRow, EditZoneNumRow, LabelZoneNameRow,
                                         EditZoneNameRow, LabelStartAtRow, EditStartAtRow, ButtonOK})
        setting->setEnabled(on.settings);
    LabelStartSheetPhasingZone->setEnabled(on.first_sheet_zone);
    EditFirstSheetZone->setEnabled(on.first_sheet_zone);
}

void TImportSpreadsheetForm::ButtonFileOpenClick()
{
    file_dialog_request request;
    request.title = "Open";
    request.filters = {{"Excel Spreadsheet", {"*.xlsx"}}};
    const std::optional<file_dialog_answer> answer = ui().file_dialog(request);
    // A dismissed dialog changes nothing: the earlier file, its sheets and the settings stay.
    if (!answer)
        return;
    // The box shows the name without its folder; the reader gets the full path below.
    EditFileName->setText(to_qstring(std::filesystem::path(answer->path).filename().string()));
    // Moves the caret to the end without selecting, so a name too long for the box shows its last
    // part.
    EditFileName->end(false);
    ComboBoxWorksheet->clear();
    // The list empties first: a workbook that fails to open leaves no sheet
    // of the one before to choose.
    update_controls();
    {
        const reading_status status(*LabelStatus, "Opening " + EditFileName->text() + "...");
        reader.open(answer->path);
    }
    for (const std::string& name : reader.get_sheet_names())
        ComboBoxWorksheet->addItem(to_qstring(name));
    // Adding the first item to an empty combo box selects it. That is undone here, because a sheet
    // is read only when the user picks one, and a selected but unread sheet would enable the
    // settings.
    ComboBoxWorksheet->setCurrentIndex(-1);
    update_controls();
}

void TImportSpreadsheetForm::ComboBoxWorksheetChange(int index)
{
    if (index < 0)
        return;
    bool read = false;
    {
        const reading_status status(*LabelStatus, "Reading sheet \"" + ComboBoxWorksheet->itemText(index) + "\"...");
        // Items were added in the order of get_sheet_names, so the position in the list is passed
        // on as the sheet's index.
        read = reader.read_sheet(index);
    }
    // A sheet that cannot be read has said why; its layout stays as typed.
    if (read) {
        import.detect_layout();
        // Detected values replace what was typed in these four fields. The zone name row and the
        // start sheet zone are not touched.
        EditZoneNumRow->setText(to_qstring(row_edit_text(import.zone_number_row)));
        EditStartAtRow->setText(to_qstring(row_edit_text(import.start_row)));
        EditStageCol->setText(to_qstring(column_edit_text(import.stage_column)));
        EditPhasingZoneCol->setText(to_qstring(column_edit_text(import.phasing_zone_column)));
    }
    update_controls();
}

void TImportSpreadsheetForm::EditColChange(QLineEdit* edit)
{
    const QString typed = edit->text();
    const QString kept = to_qstring(column_setting_text(from_qstring(typed)));
    // Text that needs no change is left alone, which keeps the caret where the user has it.
    if (kept == typed)
        return;
    // Where the caret and selection were, counted in the letters kept.
    const auto kept_before = [&typed](int position) {
        // Counts the ASCII letters before a position, since the others are dropped. In "1b" with
        // the caret at 2 this gives 1, the place after "b" once the digit is gone.
        int letters = 0;
        for (int i = 0; i < position && i < typed.size(); ++i)
            letters += typed[i].isLetter() && typed[i].unicode() < 0x80 ? 1 : 0;
        return letters;
    };
    const int caret = kept_before(edit->cursorPosition());
    const int start = edit->hasSelectedText() ? kept_before(edit->selectionStart()) : -1;
    const int end = edit->hasSelectedText() ? kept_before(edit->selectionEnd()) : -1;
    // setText would emit textChanged and enter this method again from inside itself.
    const QSignalBlocker quiet(edit);
    edit->setText(kept);
    // setText has moved the caret to the end, so it is put back. A selection that covered only
    // dropped characters has start equal to end and is treated as a plain caret.
    if (start >= 0 && end > start) {
        // A caret at the start means the selection was made leftwards. The negative length selects
        // back from the end, so the caret lands at the start again and extending with the keyboard
        // goes on in the same direction.
        if (caret == start)
            edit->setSelection(end, start - end);
        else
            edit->setSelection(start, end - start);
    } else {
        edit->setCursorPosition(caret);
    }
}

void TImportSpreadsheetForm::ButtonOKClick()
{
    Timport_setting_texts texts;
    texts.zone_name_row = from_qstring(EditZoneNameRow->text());
    texts.zone_number_row = from_qstring(EditZoneNumRow->text());
    texts.start_row = from_qstring(EditStartAtRow->text());
    texts.stage_column = from_qstring(EditStageCol->text());
    texts.phasing_zone_column = from_qstring(EditPhasingZoneCol->text());
    texts.first_sheet_zone = from_qstring(EditFirstSheetZone->text());
    texts.one_zone_per_sheet = OneZonePerSheet->isChecked();
    // An empty refusal means the settings were accepted into import. Otherwise its text is shown
    // and the dialog stays open with the fields as typed, before the import has run.
    if (const std::string refusal = take_import_settings(import, texts); !refusal.empty()) {
        show_error(refusal);
        return;
    }
    // A refused import leaves the document as it was and the dialog open,
    // for the settings to be corrected.
    if (import.run())
        accept();
}

void Timport_spreadsheet_dialog::import_phasing_spreadsheet(Tzk46db& db)
{
    {
        // The inner scope destroys the form, and the workbook reader with it, before the refresh.
        // exec returns when the dialog closes, and the refresh follows whether it was accepted or
        // cancelled.
        TImportSpreadsheetForm form(&owner, db);
        form.exec();
    }
    refresh_after_phasing_import(db);
}

}  // namespace zk46
