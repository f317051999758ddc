/*
 * Asks for a block of pages and a destination, then hands the three numbers to the main window.
 * Key presses pass through eventFilter, text changes through checkBox, and a click on the move
 * button through valueOf and CheckMove before MovePages is called. The page count is taken once,
 * while the dialog is built, and serves both the suggested destination and the check. Accepting
 * and rejecting both end in done, which stores the position and enables the owner again.
 */
#include "mainwindow/Move_Form.h"

#include "forms/FormControls_Code.h"
#include "forms/Form_Code_KeyFilters.h"
#include "foundation/MsgBox.h"
#include "mainwindow/Main_Form.h"
#include "pageedit/PageDelete_Code.h"
#include "platform/imaging/ImageFiles.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kMovePositionKey = QStringLiteral("Move");
// The largest number a box holds.
constexpr qint64 kLargestValue = 32767;

// Empty, non-numeric and oversized text all come out as 0, so the click handler needs no error
// path of its own: "40000" exceeds 32767 and reaches CheckMove as 0.
int32_t valueOf(const QLineEdit* box)
{
    bool ok = false;
    const qint64 value = box->text().toLongLong(&ok);
    return ok && value <= kLargestValue ? int32_t(value) : 0;
}
} // namespace

Move_Form::Move_Form(Main_Form& owner) : QDialog(&owner), m_owner(owner)
{
    setObjectName(QStringLiteral("Move_Form"));
    setWindowTitle(QStringLiteral("Move Pages"));
    auto makeBox = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->installEventFilter(this);
        return box;
    };
    txtStartingPage = makeBox("txtStartingPage");
    txtNumPages = makeBox("txtNumPages");
    txtMoveToPage = makeBox("txtMoveToPage");
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    cmdMove = new QPushButton(QStringLiteral("&Move"), this);
    cmdMove->setObjectName(QStringLiteral("cmdMove"));
    cmdMove->setDefault(true);
    cmdExit = new QPushButton(QStringLiteral("&Close"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Starting Page Number"), txtStartingPage);
    fields->addRow(QStringLiteral("Number of Pages"), txtNumPages);
    fields->addRow(QStringLiteral("Move to Page Number"), txtMoveToPage);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdMove);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(Label4);
    layout->addLayout(buttons);

    // Filled before the signals are connected, so the starting values do not run the change
    // checks, which could otherwise raise a message box while the dialog is still being built.
    Form_Load();
    connect(txtStartingPage, &QLineEdit::textChanged, this, [this] { txtStartingPage_Change(); });
    connect(txtNumPages, &QLineEdit::textChanged, this, [this] { txtNumPages_Change(); });
    connect(txtMoveToPage, &QLineEdit::textChanged, this, [this] { txtMoveToPage_Change(); });
    connect(cmdMove, &QPushButton::clicked, this, [this] { cmdMove_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { reject(); });
}

Move_Form::~Move_Form() = default;

void Move_Form::Form_Load()
{
    FormControls_Code::PositionFormFromSettings(*this, kMovePositionKey, false);
    // A negative count is raised to 0. The suggested destination is one past the last page: 13 for
    // a file of 12 pages, 1 when the count is 0.
    mnTotalPages = std::max(0, ImageFiles::pageCount(m_owner.doc.mcFileName));
    txtStartingPage->setText(QString::number(m_owner.doc.mnViewedPage));
    txtNumPages->setText(QStringLiteral("1"));
    txtMoveToPage->setText(QString::number(mnTotalPages + 1));
    Label4->setText(QStringLiteral("Total Page Count = ") + QString::number(mnTotalPages));
}

bool Move_Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        (watched == txtStartingPage || watched == txtNumPages || watched == txtMoveToPage)) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys that type nothing move the caret; Enter and Escape belong to the buttons.
        if (text.isEmpty()) return false;
        const int32_t code = text.at(0).unicode();
        if (code == '\r' || code == 27) return false;
        // Returning true swallows the key, so on a filter result of 0 the box does not see it;
        // with another result the box handles the key itself.
        return Form_Code::FilterKeyDigits(code, true) == 0;
    }
    return QDialog::eventFilter(watched, event);
}

void Move_Form::checkBox(QLineEdit* box, const QString& zeroMessage, const QString& reset,
                         const QString& tooLarge)
{
    // An empty box passes without a message, so the user can clear it and type a new number.
    if (box->text().isEmpty()) return;
    bool ok = false;
    const qint64 value = box->text().toLongLong(&ok);
    if (ok && value == 0) {
        MsgBox(zeroMessage, MsgBoxStyle::Critical);
        // This setText emits textChanged and so enters the check again; a reset value such as "1"
        // passes it without a message.
        box->setText(reset);
        box->setFocus();
    } else if (!ok || value > kLargestValue) {
        // The text stays as typed. Text that is no number also lands here, for example letters
        // pasted from the context menu, which do not go through the key filter.
        MsgBox(tooLarge, MsgBoxStyle::Critical);
    }
}

void Move_Form::txtStartingPage_Change()
{
    checkBox(txtStartingPage, QStringLiteral("Starting Page must be greater than 0"),
             QString::number(m_owner.doc.mnViewedPage),
             QStringLiteral("Invalid Starting Page, please re-enter.  Value must be greater than 0."));
}

void Move_Form::txtNumPages_Change()
{
    checkBox(txtNumPages, QStringLiteral("Number of Pages must be greater than 0"), QStringLiteral("1"),
             QStringLiteral("Invalid Number of Pages, please re-enter.  Value must be greater than 0."));
}

void Move_Form::txtMoveToPage_Change()
{
    checkBox(txtMoveToPage, QStringLiteral("Move to Page Number must be greater than 0"),
             QString::number(mnTotalPages + 1),
             QStringLiteral("Invalid Move to Page Number, please re-enter.  Value must be greater than 0."));
}

void Move_Form::cmdMove_Click()
{
    const int32_t start = valueOf(txtStartingPage);
    const int32_t count = valueOf(txtNumPages);
    const int32_t target = valueOf(txtMoveToPage);
    const PageDelete_Code::MoveCheck check = PageDelete_Code::CheckMove(start, count, target, mnTotalPages);
    if (!check.text.isEmpty()) {
        MsgBox(check.text, check.style);
        return;
    }
    if (m_owner.MovePages(start, count, target)) accept();
}

void Move_Form::done(int result)
{
    // Escape and the window's close button also arrive here, through reject, so the position is
    // stored for them too.
    FormControls_Code::SaveFormPosition(*this, kMovePositionKey);
    m_owner.setEnabled(true);
    QDialog::done(result);
}
