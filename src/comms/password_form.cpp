/*
 * Runs the modal login dialog and turns its entries into a panel_login. The constructor builds the
 * controls and installs the dialog as the login view; ask_login then opens it, and showing it
 * refills the panel list. Edits, panel changes and refills all lead to EUsernameChange, which
 * decides whether OK is enabled. After an accepted dialog the entries stay just long enough for
 * ask_login to copy them; on the other ways out they are cleared.
 */
#include "comms/password_form.h"

#include "comms/panel_combo_widget.h"
#include "comms/usb_device.h"
#include "platform/qt/convert.h"
#include "platform/qt/form_border.h"
#include "platform/qt/form_placement.h"
#include "platform/qt/guarded.h"
#include "util/password.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zk46 {

TFPassword* FPassword = nullptr;

namespace {

// The edit's text, wiped from Qt's copy as far as Qt lets us.
std::string take_text(QLineEdit& edit)
{
    QByteArray bytes = edit.text().toUtf8();
    std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    wipe(std::span<char>(bytes.data(), static_cast<std::size_t>(bytes.size())));
    // The returned string still holds the text, so wiping it is up to the caller, as
    // EUsernameChange does with the password.
    return text;
}

}  // namespace

TFPassword::TFPassword(QWidget* parent) : QDialog(parent)
{
    set_form_border(*this, border_style::dialog, system_menu);
    setObjectName(QStringLiteral("FPassword"));
    setWindowTitle(QStringLiteral("Password"));
    setFixedSize(290, 225);

    Port = new panel_combo_widget(this);
    Port->setGeometry(28, 18, 154, 23);
    Label1 = new QLabel(QStringLiteral("PC Comms Port"), this);
    Label1->move(188, 21);
    Label2 = new QLabel(QStringLiteral("Enter the user name and password configured for programming"), this);
    Label2->setGeometry(28, 75, 132, 45);
    Label2->setWordWrap(true);
    LUsername = new QLabel(QStringLiteral("USER NAME:"), this);
    LUsername->move(28, 126);
    EUsername = new QLineEdit(this);
    EUsername->setGeometry(108, 123, 153, 21);
    LPassword = new QLabel(QStringLiteral("PASSWORD:"), this);
    LPassword->move(28, 150);
    EPassword = new QLineEdit(this);
    EPassword->setGeometry(108, 147, 153, 21);
    EPassword->setEchoMode(QLineEdit::Password);
    LProblem = new QLabel(this);
    LProblem->setGeometry(28, 207, 250, 16);
    LProblem->setStyleSheet(QStringLiteral("color: #c00000"));
    // Lies at y 228, below the plain dialog's height of 225. refill_panel_list grows the form to
    // 300 for it, which leaves room for its bottom edge at 292.
    LNoPanel = new QLabel(this);
    LNoPanel->setGeometry(28, 228, 250, 64);
    LNoPanel->setWordWrap(true);
    LNoPanel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LNoPanel->hide();
    Button1 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setGeometry(108, 182, 75, 25);
    // Keeps Enter on OK: an auto-default button would become the default one while it has the
    // focus.
    Button1->setAutoDefault(false);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(188, 182, 75, 25);
    OKButton->setDefault(true);

    setTabOrder(EUsername, EPassword);
    setTabOrder(EPassword, OKButton);
    setTabOrder(OKButton, Button1);
    setTabOrder(Button1, Port);

    connect(EUsername, &QLineEdit::textChanged, this, [this] { EUsernameChange(); });
    connect(EPassword, &QLineEdit::textChanged, this, [this] { EUsernameChange(); });
    connect(Port, &QComboBox::currentIndexChanged, this, [this] { EUsernameChange(); });
    Port->on_drop_down = [this] { refill_panel_list(); };
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (OKButton->isEnabled())
            accept();
    });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last, so the installed view is fully built.
    installed_login_view.install(this);
}

TFPassword::~TFPassword()
{
    // Clearing a filled edit emits textChanged and so runs EUsernameChange, which needs the child
    // controls. They still exist here, since the base class destructor deletes them later.
    clear_entries();
    installed_login_view.uninstall(this);
}

void TFPassword::refill_panel_list()
{
    Port->refill(isVisible());
    // The note takes room below the buttons only while it shows.
    const QString note = to_qstring(no_panel_note(Port->panels()));
    LNoPanel->setText(note);
    LNoPanel->setVisible(!note.isEmpty());
    set_fixed_size_about_centre(*this, 290, note.isEmpty() ? 225 : 300);
    // currentIndexChanged fires only when the index changes. A refill that puts another panel at
    // the same index needs this direct call to update OK.
    EUsernameChange();
}

// Despite its name it serves both edits, the panel list and refills. OK and the problem text are
// set from the same copies, and the password copy is wiped after both uses.
void TFPassword::EUsernameChange()
{
    const std::string user = take_text(*EUsername);
    std::string password = take_text(*EPassword);
    OKButton->setEnabled(login_ok_enabled(Port->panels(), Port->currentIndex(), user, password));
    LProblem->setText(to_qstring(login_entry_problem(user, password)));
    wipe(password);
}

void TFPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (EUsername->text().isEmpty())
        EUsername->setFocus();
    else
        EPassword->setFocus();
    guarded([this] { refill_panel_list(); });
}

void TFPassword::clear_entries()
{
    EUsername->clear();
    EPassword->clear();
}

void TFPassword::done(int result)
{
    // Accepting and rejecting both end here. Accepted entries must survive this call, because exec
    // returns only afterwards and ask_login has yet to read them.
    QDialog::done(result);
    if (result != QDialog::Accepted)
        clear_entries();
}

std::optional<panel_login> TFPassword::ask_login()
{
    if (exec() != QDialog::Accepted) {
        // Also covers exec ending because the dialog was merely hidden, which does not pass
        // through done.
        clear_entries();
        return std::nullopt;
    }
    std::optional<panel_login> login;
    const int index = Port->currentIndex();
    // An index of -1 means no selection and must not reach the cast below, where it would become a
    // huge position. When the test fails the answer is empty although OK was pressed.
    if (panel_choosable(Port->panels(), index)) {
        login.emplace();
        login->user_name = take_text(*EUsername);
        login->password = take_text(*EPassword);
        const usb_panel& panel = Port->panels()[static_cast<std::size_t>(index)];
        login->device_path = panel.path;
        login->panel_name = panel.name;
    }
    clear_entries();
    return login;
}

}  // namespace zk46
