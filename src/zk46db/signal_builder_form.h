#pragma once

#include "zk46db/signal_builder.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace zk46 {

// "Signal Builder": edits one signal's sequence. It lays out what its model
// says and hands every press and change to it.
class TZK46SignalBuilderForm final : public QDialog, public signal_builder_view {
    Q_OBJECT

public:
    explicit TZK46SignalBuilderForm(QWidget* parent = nullptr);
    ~TZK46SignalBuilderForm() override;

    void run_modal(signal_builder_model& builder) override;
    // Shows the model's list and editors; null lets go of it.
    void set_builder(signal_builder_model* builder);

    // Closing asks the model first: with changes and no OK, whether to keep them.
    void done(int result) override;

    QListWidget* ListBox;
    QWidget* PanelEntryRepeat;
    QLabel* Label3;
    QLineEdit* EditRepeatTimes;
    QWidget* UpDownRepeatTimes;
    QCheckBox* CheckBoxForever;
    QWidget* PanelSignalSegment;
    QLabel* Label4;
    QComboBox* ComboBoxSegmentMessage;
    QLabel* Label6;
    QLineEdit* EditSegmentPeriod;
    QWidget* UpDownSegmentPeriod;
    QLabel* Label1;
    QLineEdit* EditSegmentPeriodConstraints;
    QLabel* LabelError;
    QPushButton* BtnRepeatAdd;
    QPushButton* BtnRepeatFinish;
    QPushButton* BtnRepeatBeginInsert;
    QPushButton* BtnRepeatEndInsert;
    QPushButton* BtnSegmentAdd;
    QPushButton* BtnSegmentInsert;
    QPushButton* BtnDelete;
    QPushButton* BtnDeleteAll;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs a button's action on the model, then shows the list again; with
    // panels, the editors too.
    void press(void (signal_builder_model::*action)(), bool panels);
    void ListBoxClick();
    void CheckBoxForeverClick();
    void EntryRepeatChange();
    void EntrySignalSegmentChange(segment_control changed);
    void FormHelp();
    // Shows the model's list and selection.
    void show_list();
    // Shows the model's editors, with their change events ignored meanwhile.
    void show_editors();
    void show_text(QLineEdit& edit, const std::string& text);

    signal_builder_model* model = nullptr;
    // The editors are being filled from the model.
    bool updating = false;
};

extern TZK46SignalBuilderForm* ZK46SignalBuilderForm;

}  // namespace zk46
