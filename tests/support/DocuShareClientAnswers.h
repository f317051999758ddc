#pragma once
// Answers the DocuShare client's windows (forms/dms/DocuShareClientWindows.h) in a test as an
// operator would: in the server list, a server is chosen, a user and password typed and OK
// pressed; in the collection chooser, the collection at a path of titles is chosen and OK
// pressed; either may be cancelled.
//
// Inside a RoadTest, answer through its handlers:
//   onWindow<DocuShareCollectionChooser_Dialog>([](auto& d) { DocuShareClientAnswers::choose(d, {"Finance"}); });
// Elsewhere a DocuShareClientAnswerer answers the client's windows in the order queued while
// it lives (every other modal window goes on to the hook that was there before).

#include "forms/dms/DocuShareClientWindows.h"
#include "foundation/MsgBox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>

#include <deque>

namespace DocuShareClientAnswers {

// Chooses the server of that address, types user and password and presses OK; false (the
// list stays open for the caller to cancel) when the list has no such server.
inline bool logon(DocuShareServerList_Dialog& dialog, const QString& address, const QString& user,
                  const QString& password)
{
    if (!dialog.selectServer(address)) return false;
    dialog.txtUser->setText(user);
    dialog.txtPassword->setText(password);
    dialog.OK_Button->click();
    return true;
}
// Chooses the collection at that path of titles (a root collection first) and presses OK;
// false when there is none.
inline bool choose(DocuShareCollectionChooser_Dialog& dialog, const QStringList& path)
{
    if (!dialog.selectPath(path)) return false;
    dialog.OK_Button->click();
    return true;
}
// The addresses the server list shows, in order.
inline QStringList listed(const DocuShareServerList_Dialog& dialog)
{
    QStringList texts;
    for (int i = 0; i < dialog.lstServers->count(); ++i)
        texts << dialog.lstServers->item(i)->text();
    return texts;
}
inline void cancel(QDialog& dialog)
{
    if (auto* button = dialog.findChild<QPushButton*>(QStringLiteral("Cancel_Button")))
        button->click();
    else
        dialog.reject();
}

} // namespace DocuShareClientAnswers

// Answers the client's windows in the order queued: logon(address, user, password) for the
// next server list, choose(path) for the next collection chooser, cancel() for the next of
// either. A window with no answer queued, or whose answer does not fit it, is cancelled. Each
// window's title is kept, and what the last server list and chooser showed.
class DocuShareClientAnswerer
{
public:
    DocuShareClientAnswerer()
    {
        m_previous = MsgBoxTesting::setModalHook([this](QWidget& window) { return answer(window); });
    }
    ~DocuShareClientAnswerer() { MsgBoxTesting::setModalHook(m_previous); }
    DocuShareClientAnswerer(const DocuShareClientAnswerer&) = delete;
    DocuShareClientAnswerer& operator=(const DocuShareClientAnswerer&) = delete;

    DocuShareClientAnswerer& logon(const QString& address, const QString& user, const QString& password)
    {
        m_answers.push_back({Kind::Logon, {address, user, password}});
        return *this;
    }
    DocuShareClientAnswerer& choose(const QStringList& path)
    {
        m_answers.push_back({Kind::Choose, path});
        return *this;
    }
    DocuShareClientAnswerer& cancel()
    {
        m_answers.push_back({Kind::Cancel, {}});
        return *this;
    }

    // The titles of the windows shown so far, in order.
    const QStringList& titles() const { return m_titles; }
    // The addresses of the last server list, the root collections of the last chooser.
    const QStringList& lastServers() const { return m_lastServers; }
    const QStringList& lastRoots() const { return m_lastRoots; }
    // Answers still queued (a test checks that every window it expected was shown).
    int pending() const { return int(m_answers.size()); }

private:
    enum class Kind { Logon, Choose, Cancel };
    struct Answer
    {
        Kind kind;
        QStringList texts;
    };
    int answer(QWidget& window)
    {
        auto* servers = qobject_cast<DocuShareServerList_Dialog*>(&window);
        auto* chooser = qobject_cast<DocuShareCollectionChooser_Dialog*>(&window);
        if (!servers && !chooser) return m_previous ? m_previous(window) : QDialog::Rejected;
        auto& dialog = static_cast<QDialog&>(window);
        m_titles << window.windowTitle();
        if (servers) m_lastServers = DocuShareClientAnswers::listed(*servers);
        if (chooser) m_lastRoots = chooser->rootTitles();
        Answer next{Kind::Cancel, {}};
        if (!m_answers.empty()) {
            next = m_answers.front();
            m_answers.pop_front();
        }
        if (servers && next.kind == Kind::Logon &&
            DocuShareClientAnswers::logon(*servers, next.texts.value(0), next.texts.value(1), next.texts.value(2)))
            return dialog.result();
        if (chooser && next.kind == Kind::Choose && DocuShareClientAnswers::choose(*chooser, next.texts))
            return dialog.result();
        DocuShareClientAnswers::cancel(dialog);
        return dialog.result();
    }

    std::deque<Answer> m_answers;
    QStringList m_titles;
    QStringList m_lastServers;
    QStringList m_lastRoots;
    ModalHook m_previous;
};
