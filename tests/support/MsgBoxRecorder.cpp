/*
 * Swaps a recording hook into the message-box code on construction and puts the previous one back
 * on destruction, so nested recorders must end in reverse order.
 */
#include "support/MsgBoxRecorder.h"

MsgBoxRecorder::MsgBoxRecorder(int defaultAnswer) : m_default(defaultAnswer)
{
    m_previous = MsgBoxTesting::setMsgBoxHook([this](const MsgBoxRequest& r) {
        m_requests.push_back(r);
        if (m_answers.empty()) return m_default;
        const int a = m_answers.front();
        m_answers.pop_front();
        return a;
    });
}

MsgBoxRecorder::~MsgBoxRecorder()
{
    MsgBoxTesting::setMsgBoxHook(m_previous);
}

QStringList MsgBoxRecorder::prompts() const
{
    QStringList list;
    for (const MsgBoxRequest& r : m_requests)
        list << r.prompt;
    return list;
}
