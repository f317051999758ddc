#pragma once
// Answers the TRIM Context SDK's windows (forms/dms/TrimClientWindows.h) in a test as an
// operator would: in the pick-one list, the row whose first column is a text is chosen and
// OK pressed; in the search dialog, a text is typed and OK pressed; either may be cancelled.
//
// Inside a RoadTest, answer through its handlers:
//   onWindow<TrimPickOne_Dialog>([](TrimPickOne_Dialog& d) { TrimDialogAnswers::pick(d, "2008/00001"); });
// Elsewhere a TrimDialogAnswerer answers the SDK's windows in the order queued while it
// lives (every other modal window goes on to the hook that was there before).

#include "forms/dms/TrimClientWindows.h"
#include "foundation/MsgBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>

#include <deque>
#include <functional>

namespace TrimDialogAnswers {

// Chooses the row whose first column is text and presses OK; false (the list stays open
// for the caller to cancel) when no row has it.
inline bool pick(TrimPickOne_Dialog& dialog, const QString& firstColumn)
{
    if (!dialog.selectRow(firstColumn)) return false;
    dialog.OK_Button->click();
    return true;
}
// The first columns of the rows listed, in order.
inline QStringList listed(const TrimPickOne_Dialog& dialog)
{
    QStringList texts;
    for (int i = 0; i < dialog.lstItems->topLevelItemCount(); ++i)
        texts << dialog.lstItems->topLevelItem(i)->text(0);
    return texts;
}
// Types the text into the search dialog and presses OK.
inline void searchFor(TrimSearch_Dialog& dialog, const QString& text)
{
    dialog.txtSearch->setText(text);
    dialog.OK_Button->click();
}
inline void cancel(QDialog& dialog)
{
    if (auto* button = dialog.findChild<QPushButton*>(QStringLiteral("Cancel_Button")))
        button->click();
    else
        dialog.reject();
}

} // namespace TrimDialogAnswers

// Answers the SDK's windows in the order queued: pick(text) for the next pick-one list,
// search(text) for the next search dialog, cancel() for the next of either. A window with
// no answer queued is cancelled. Each window's caption and listed rows are kept.
class TrimDialogAnswerer
{
public:
    TrimDialogAnswerer()
    {
        m_previous = MsgBoxTesting::setModalHook([this](QWidget& window) { return answer(window); });
    }
    ~TrimDialogAnswerer() { MsgBoxTesting::setModalHook(m_previous); }
    TrimDialogAnswerer(const TrimDialogAnswerer&) = delete;
    TrimDialogAnswerer& operator=(const TrimDialogAnswerer&) = delete;

    TrimDialogAnswerer& pick(const QString& firstColumn) { return queue(Kind::Pick, firstColumn); }
    TrimDialogAnswerer& search(const QString& text) { return queue(Kind::Search, text); }
    TrimDialogAnswerer& cancel() { return queue(Kind::Cancel, QString()); }

    // The captions of the windows shown so far, in order.
    const QStringList& captions() const { return m_captions; }
    // The first columns of the last pick-one list shown.
    const QStringList& lastListed() const { return m_lastListed; }
    // Answers still queued (a test checks that every window it expected was shown).
    int pending() const { return int(m_answers.size()); }

private:
    enum class Kind { Pick, Search, Cancel };
    struct Answer
    {
        Kind kind;
        QString text;
    };
    TrimDialogAnswerer& queue(Kind kind, const QString& text)
    {
        m_answers.push_back({kind, text});
        return *this;
    }
    int answer(QWidget& window)
    {
        auto* list = qobject_cast<TrimPickOne_Dialog*>(&window);
        auto* search = qobject_cast<TrimSearch_Dialog*>(&window);
        if (!list && !search) return m_previous ? m_previous(window) : QDialog::Rejected;
        auto& dialog = static_cast<QDialog&>(window);
        m_captions << window.windowTitle();
        if (list) m_lastListed = TrimDialogAnswers::listed(*list);
        Answer next{Kind::Cancel, QString()};
        if (!m_answers.empty()) {
            next = m_answers.front();
            m_answers.pop_front();
        }
        if (list && next.kind == Kind::Pick && TrimDialogAnswers::pick(*list, next.text)) return dialog.result();
        if (search && next.kind == Kind::Search) {
            TrimDialogAnswers::searchFor(*search, next.text);
            return dialog.result();
        }
        TrimDialogAnswers::cancel(dialog);
        return dialog.result();
    }

    std::deque<Answer> m_answers;
    QStringList m_captions;
    QStringList m_lastListed;
    ModalHook m_previous;
};
