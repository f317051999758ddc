/*
 * Lets the operator edit a stamp text in a multi-line box and passes the result to a callback.
 * GetNewStampText drives it: the stored text is turned from tokens into placeholders for the box,
 * and OK_Button_Click turns it back and keeps it in m_stampText before accepting. Line breaks are
 * converted along the same path, CR LF in the stored text and a bare LF in the box.
 */
#include "forms/InputRubberStampText_Form.h"

#include "forms/DialogButtons.h"
#include "foundation/MsgBox.h"
#include "pageedit/StampText_Code.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

InputRubberStampText_Form::InputRubberStampText_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InputRubberStampText_Form"));
    setWindowTitle(QStringLiteral("New Rubber Stamp"));
    txtStampText = new QPlainTextEdit(this);
    txtStampText->setObjectName(QStringLiteral("txtStampText"));
    Date_Button = new QPushButton(QStringLiteral("Date"), this);
    Date_Button->setObjectName(QStringLiteral("Date_Button"));
    // A push button in a dialog is auto-default unless told otherwise; with this off, Enter cannot
    // press the placeholder button in place of OK.
    Date_Button->setAutoDefault(false);
    // The doubled ampersand shows as one.
    TimeDate_Button = new QPushButton(QStringLiteral("Time && Date"), this);
    TimeDate_Button->setObjectName(QStringLiteral("TimeDate_Button"));
    TimeDate_Button->setAutoDefault(false);
    const DialogButtons buttons = MakeDialogButtons(this);
    OK_Button = buttons.accept;
    Cancel_Button = buttons.cancel;

    auto* placeholders = new QHBoxLayout;
    placeholders->addWidget(Date_Button);
    placeholders->addWidget(TimeDate_Button);
    placeholders->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtStampText, 1);
    layout->addLayout(placeholders);
    layout->addLayout(buttons.row);

    connect(Date_Button, &QPushButton::clicked, this,
            [this] { insertAtCaret(StampText_Code::kDatePlaceholder); });
    connect(TimeDate_Button, &QPushButton::clicked, this,
            [this] { insertAtCaret(StampText_Code::kTimeAndDatePlaceholder); });
    connect(OK_Button, &QPushButton::clicked, this, [this] { OK_Button_Click(); });
    connect(Cancel_Button, &QPushButton::clicked, this, &QDialog::reject);
}

InputRubberStampText_Form::~InputRubberStampText_Form() = default;

void InputRubberStampText_Form::GetNewStampText(QWidget* owner,
                                                const std::function<void(const QString&)>& takeIntoUse)
{
    InputRubberStampText_Form form(owner);
    form.txtStampText->setPlainText(
        StampText_Code::TokensToPlaceholders(RequireUserSettings().StampToolRecentText(0))
            .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The callback runs while the form still exists, after OK has set m_stampText. On cancel, or
    // with an empty function, nothing is called.
    if (ShowModal(form) == QDialog::Accepted && takeIntoUse) takeIntoUse(form.StampText());
}

void InputRubberStampText_Form::insertAtCaret(const QString& text)
{
    // textCursor returns a copy, but inserting through it edits the box's document, and selected
    // text is replaced. The focus then goes back from the clicked button to the box so that typing
    // can go on.
    txtStampText->textCursor().insertText(text);
    txtStampText->setFocus();
}

void InputRubberStampText_Form::OK_Button_Click()
{
    // Trimmed before the test, so a text of spaces and line breaks alone counts as blank. The
    // dialog then stays open and m_stampText is left as it was.
    const QString text = txtStampText->toPlainText().trimmed();
    if (text.isEmpty()) {
        MsgBox(QStringLiteral("Stamp Text must not be blank!"), MsgBoxStyle::Exclamation,
               QStringLiteral("Stamp Text is Blank"));
        return;
    }
    // A line break is kept as CR LF, as the stored texts hold it.
    m_stampText =
        StampText_Code::PlaceholdersToTokens(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    accept();
}
