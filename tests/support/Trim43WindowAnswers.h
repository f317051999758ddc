#pragma once
// Answers the TRIM 4.3 API server's windows (Trim43ClientWindows) in tests as the operator
// would: the record type picker picks a name, the search dialog takes a text, the pick-one
// list picks a record number, the confirmation is accepted or refused; each from a queue,
// cancelled when its queue is empty (the confirmation accepted). Other windows go to the
// handlers a test gave by class (on<Window>), then to the hook that was there before.
// Removes its hook when it ends.

#include "forms/dms/Trim43ClientWindows.h"
#include "foundation/MsgBox.h"

#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>

#include <deque>
#include <functional>
#include <optional>

class Trim43WindowAnswers
{
public:
    Trim43WindowAnswers()
    {
        InstallTrim43ClientWindows();
        m_previous = MsgBoxTesting::setModalHook([this](QWidget& window) { return answer(window); });
    }
    ~Trim43WindowAnswers() { MsgBoxTesting::setModalHook(m_previous); }
    Trim43WindowAnswers(const Trim43WindowAnswers&) = delete;
    Trim43WindowAnswers& operator=(const Trim43WindowAnswers&) = delete;

    // The next record type picker picks that name.
    void recordType(const QString& name) { m_recordTypes.push_back(name); }
    // The next search dialog searches for that text (nullopt: the operator cancels it).
    void search(std::optional<QString> text) { m_searches.push_back(std::move(text)); }
    // The next pick-one list picks the record of that number ("": cancelled).
    void pick(const QString& number) { m_picks.push_back(number); }
    // The next confirmation is accepted or refused.
    void confirm(bool accept) { m_confirms.push_back(accept); }
    // The next modal window of this class is answered by the handler.
    template <typename Window> void on(std::function<void(Window&)> handler)
    {
        m_handlers[QString::fromLatin1(Window::staticMetaObject.className())] = [handler](QWidget& w) {
            auto& window = static_cast<Window&>(w);
            handler(window);
            return window.result();
        };
    }

    QStringList shown;                      // objectNames of the windows answered, in order
    QStringList pickListed;                 // record numbers of the last pick-one list
    QStringList recordTypesListed;          // names of the last record type picker
    QList<Trim43::RecordDetails> confirmed; // the details of every confirmation shown

private:
    template <typename T> static std::optional<T> take(std::deque<T>& queue)
    {
        if (queue.empty()) return std::nullopt;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
    int answer(QWidget& window)
    {
        shown << window.objectName();
        if (auto* picker = qobject_cast<Trim43RecordType_Dialog*>(&window)) {
            recordTypesListed.clear();
            for (int i = 0; i < picker->lstRecordTypes->count(); ++i)
                recordTypesListed << picker->lstRecordTypes->item(i)->text();
            const std::optional<QString> name = take(m_recordTypes);
            if (!name || !picker->selectRecordType(*name)) return QDialog::Rejected;
            picker->OK_Button->click();
            return picker->result();
        }
        if (auto* search = qobject_cast<Trim43Search_Dialog*>(&window)) {
            const std::optional<std::optional<QString>> text = take(m_searches);
            if (!text || !*text) return QDialog::Rejected;
            search->txtSearchText->setText(**text);
            search->OK_Button->click();
            return search->result();
        }
        if (auto* list = qobject_cast<Trim43PickOne_Dialog*>(&window)) {
            pickListed.clear();
            for (int i = 0; i < list->lstRecords->topLevelItemCount(); ++i)
                pickListed << list->lstRecords->topLevelItem(i)->text(0);
            const std::optional<QString> number = take(m_picks);
            if (!number || !list->selectRecord(*number)) return QDialog::Rejected;
            list->OK_Button->click();
            return list->result();
        }
        if (auto* confirmation = qobject_cast<Trim43Confirm_Dialog*>(&window)) {
            confirmed.append({confirmation->lblRecordType->text(), confirmation->lblTitle->text(),
                              confirmation->lblContainer->text(), confirmation->lblFile->text()});
            if (take(m_confirms).value_or(true))
                confirmation->OK_Button->click();
            else
                confirmation->Cancel_Button->click();
            return confirmation->result();
        }
        const auto handler = m_handlers.find(QString::fromLatin1(window.metaObject()->className()));
        if (handler != m_handlers.end()) return handler.value()(window);
        return m_previous ? m_previous(window) : 0;
    }

    std::deque<QString> m_recordTypes;
    std::deque<std::optional<QString>> m_searches;
    std::deque<QString> m_picks;
    std::deque<bool> m_confirms;
    QHash<QString, std::function<int(QWidget&)>> m_handlers;
    ModalHook m_previous;
};
