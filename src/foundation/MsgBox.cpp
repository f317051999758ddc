/*
 * Turns a style number into a Qt message box and the clicked button back into a result number, and
 * runs other windows modally. MsgBox tries three ways in order: an unattended scope answers plain
 * OK boxes, an installed hook answers the rest, and a real box opens when neither applies. The
 * hooks, the nesting depth and the current report are shared variables, so a change to them holds
 * for later calls until it is put back.
 */
#include "foundation/MsgBox.h"

#include "foundation/Debug_Code.h"

#include "platform/system/EventWait.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QVariant>

namespace {
MsgBoxHook g_msgBoxHook;
ModalHook g_modalHook;
// A depth and not a flag, so that the end of an inner scope leaves an outer one in force.
int g_unattendedDepth = 0;
UnattendedMessagesScope::Report g_unattendedReport;

// The order counts: the default button is picked by its index here, and the last entry is the
// answer when no button matches the click.
struct ButtonSet
{
    QList<std::pair<QMessageBox::StandardButton, int>> buttons;
};

ButtonSet buttonsFor(int style)
{
    using SB = QMessageBox::StandardButton;
    switch (style & 7) {
    case MsgBoxStyle::OKCancel:
        return {{{SB::Ok, MsgBoxResult::OK}, {SB::Cancel, MsgBoxResult::Cancel}}};
    case MsgBoxStyle::AbortRetryIgnore:
        return {{{SB::Abort, MsgBoxResult::Abort},
                 {SB::Retry, MsgBoxResult::Retry},
                 {SB::Ignore, MsgBoxResult::Ignore}}};
    case MsgBoxStyle::YesNoCancel:
        return {
            {{SB::Yes, MsgBoxResult::Yes}, {SB::No, MsgBoxResult::No}, {SB::Cancel, MsgBoxResult::Cancel}}};
    case MsgBoxStyle::YesNo:
        return {{{SB::Yes, MsgBoxResult::Yes}, {SB::No, MsgBoxResult::No}}};
    case MsgBoxStyle::RetryCancel:
        return {{{SB::Retry, MsgBoxResult::Retry}, {SB::Cancel, MsgBoxResult::Cancel}}};
    default:
        return {{{SB::Ok, MsgBoxResult::OK}}};
    }
}

QMessageBox::Icon iconFor(int style)
{
    switch (style & 0x70) {
    case MsgBoxStyle::Critical:
        return QMessageBox::Critical;
    case MsgBoxStyle::Question:
        return QMessageBox::Question;
    case MsgBoxStyle::Exclamation:
        return QMessageBox::Warning;
    case MsgBoxStyle::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}
} // namespace

int MsgBox(const QString& prompt, int style, const QString& title)
{
    // Comes before the hook, so a hook never sees a box that was held back.
    if (g_unattendedDepth > 0 && (style & 7) == MsgBoxStyle::OKOnly) {
        Debug_Code::LogMessage(QStringLiteral("Not shown (unattended): ") + prompt, Debug_Code::Warning);
        if (g_unattendedReport) g_unattendedReport(prompt);
        return MsgBoxResult::OK;
    }
    MsgBoxRequest request{prompt, style, title.isEmpty() ? QApplication::applicationName() : title};
    if (g_msgBoxHook) return g_msgBoxHook(request);

    QMessageBox box(iconFor(style), request.title, prompt, QMessageBox::NoButton,
                    QApplication::activeWindow());
    if (style & MsgBoxStyle::SystemModal) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const ButtonSet set = buttonsFor(style);
    // Bits 8 and 9 hold the index. Yes/No with the question icon and the second button as default
    // is 4 + 32 + 256 = 292, which gives set 4, icon 32 and index 1, so No is the default.
    const int defaultIndex = (style >> 8) & 3;
    for (int i = 0; i < set.buttons.size(); ++i) {
        QPushButton* b = box.addButton(set.buttons[i].first);
        if (i == defaultIndex) box.setDefaultButton(b);
    }
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& [button, result] : set.buttons)
        if (button == clicked) return result;
    // Closed with Escape or the window's close box: the cancel-like answer of the set.
    return set.buttons.size() == 1 ? set.buttons.front().second : set.buttons.back().second;
}

UnattendedMessagesScope::UnattendedMessagesScope(Report report) : m_hasReport(bool(report))
{
    ++g_unattendedDepth;
    // Without a report of its own a nested scope leaves the outer one's in place. A scope puts
    // back what it found, so scopes must end in reverse order.
    if (m_hasReport) m_previous = std::exchange(g_unattendedReport, std::move(report));
}

UnattendedMessagesScope::~UnattendedMessagesScope()
{
    --g_unattendedDepth;
    if (m_hasReport) g_unattendedReport = std::move(m_previous);
}

bool UnattendedMessagesScope::active()
{
    return g_unattendedDepth > 0;
}

int ShowModal(QWidget& window)
{
    if (g_modalHook) return g_modalHook(window);
    if (auto* dialog = qobject_cast<QDialog*>(&window)) return dialog->exec();

    window.setWindowModality(Qt::ApplicationModal);
    // The window object must outlive its closing, because its property is read afterwards; a
    // property that was never set reads as 0.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    EventWait::until([&window] { return !window.isVisible(); });
    return window.property("modalResult").toInt();
}

namespace MsgBoxTesting {
MsgBoxHook setMsgBoxHook(MsgBoxHook hook)
{
    return std::exchange(g_msgBoxHook, std::move(hook));
}
ModalHook setModalHook(ModalHook hook)
{
    return std::exchange(g_modalHook, std::move(hook));
}
} // namespace MsgBoxTesting
