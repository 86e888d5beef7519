#pragma once

#include "import/phasing_import.h"
#include "import/xlsx_reader.h"
#include "zk46db/phasing_import_link.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zk46 {

class Tzk46db;

// The Import Spreadsheet dialog: the workbook and sheet to read, the layout
// it detects there for the user to confirm or correct, and OK, which runs
// the import into the document.
class TImportSpreadsheetForm final : public QDialog {
    Q_OBJECT

public:
    TImportSpreadsheetForm(QWidget* owner, Tzk46db& db);

    void update_controls();

    QLabel* LabelFileName;
    QLineEdit* EditFileName;
    QPushButton* ButtonFileOpen;
    QLabel* LabelWorksheet;
    QComboBox* ComboBoxWorksheet;
    QGroupBox* RadioGroupWorksheetMode;
    QRadioButton* AllZonesOnOneSheet;
    QRadioButton* OneZonePerSheet;
    QLabel* LabelStageCol;
    QLineEdit* EditStageCol;
    QLabel* LabelPhasingZoneCol;
    QLineEdit* EditPhasingZoneCol;
    QLabel* LabelStartSheetPhasingZone;
    QLineEdit* EditFirstSheetZone;
    QLabel* LabelZoneNumRow;
    QLineEdit* EditZoneNumRow;
    QLabel* LabelZoneNameRow;
    QLineEdit* EditZoneNameRow;
    QLabel* LabelStartAtRow;
    QLineEdit* EditStartAtRow;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    // What the dialog is reading while a large workbook keeps it busy.
    QLabel* LabelStatus;

private:
    void ButtonFileOpenClick();
    void ComboBoxWorksheetChange(int index);
    void EditColChange(QLineEdit* edit);
    void ButtonOKClick();

    // The reader first: the import reads through it and goes before it.
    Txlsx_reader reader;
    Tphasing_import import;
};

// The dialog as the program installs it for the panel documents, centred
// on the owner (the main window).
class Timport_spreadsheet_dialog final : public Tphasing_import_dialog {
public:
    explicit Timport_spreadsheet_dialog(QWidget& owner) : owner(owner) {}
    void import_phasing_spreadsheet(Tzk46db& db) override;

private:
    QWidget& owner;
};

}  // namespace zk46
