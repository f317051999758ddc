#pragma once
// Answers the Meridio keyword picker (forms/dms/MeridioClientWindows.h) in a test as an
// operator would: the keywords named are ticked, every other one unticked, and OK pressed;
// or Cancel. Answers go in the order queued while the answerer lives; a picker with no
// answer queued is cancelled, and every other modal window goes on to the hook that was
// there before. What each picker showed ticked when it opened is kept.

#include "forms/dms/MeridioClientWindows.h"
#include "foundation/MsgBox.h"

#include <QListWidget>
#include <QPushButton>
#include <QStringList>

#include <deque>
#include <optional>

class MeridioKeywordAnswerer
{
public:
    MeridioKeywordAnswerer()
    {
        m_previous = MsgBoxTesting::setModalHook([this](QWidget& window) { return answer(window); });
    }
    ~MeridioKeywordAnswerer() { MsgBoxTesting::setModalHook(m_previous); }
    MeridioKeywordAnswerer(const MeridioKeywordAnswerer&) = delete;
    MeridioKeywordAnswerer& operator=(const MeridioKeywordAnswerer&) = delete;

    MeridioKeywordAnswerer& tick(const QStringList& names)
    {
        m_answers.push_back(names);
        return *this;
    }
    MeridioKeywordAnswerer& cancel()
    {
        m_answers.push_back(std::nullopt);
        return *this;
    }
    // The names ticked when each picker opened, in order.
    const QList<QStringList>& preselected() const { return m_preselected; }
    int pending() const { return int(m_answers.size()); }

private:
    int answer(QWidget& window)
    {
        auto* picker = qobject_cast<MeridioKeywordPicker_Dialog*>(&window);
        if (!picker) return m_previous ? m_previous(window) : QDialog::Rejected;
        QStringList ticked;
        for (int i = 0; i < picker->lstKeywords->count(); ++i)
            if (picker->lstKeywords->item(i)->checkState() == Qt::Checked) ticked << picker->lstKeywords->item(i)->text();
        m_preselected << ticked;
        std::optional<QStringList> next;
        if (!m_answers.empty()) {
            next = m_answers.front();
            m_answers.pop_front();
        }
        if (!next) {
            picker->Cancel_Button->click();
            return picker->result();
        }
        for (int i = 0; i < picker->lstKeywords->count(); ++i)
            picker->lstKeywords->item(i)->setCheckState(Qt::Unchecked);
        for (const QString& name : *next)
            EXPECT_TRUE(picker->tick(name)) << "the picker lists no keyword " << name.toStdString();
        picker->OK_Button->click();
        return picker->result();
    }

    std::deque<std::optional<QStringList>> m_answers;
    QList<QStringList> m_preselected;
    ModalHook m_previous;
};
