#pragma once
// Answers the program's message boxes in tests: records each request and replies
// with the queued answers (then with the default answer). Removes its hook when it ends.

#include "foundation/MsgBox.h"

#include <QList>
#include <QStringList>
#include <deque>

class MsgBoxRecorder
{
public:
    explicit MsgBoxRecorder(int defaultAnswer = MsgBoxResult::OK);
    ~MsgBoxRecorder();
    MsgBoxRecorder(const MsgBoxRecorder&) = delete;
    MsgBoxRecorder& operator=(const MsgBoxRecorder&) = delete;

    void queueAnswer(int answer) { m_answers.push_back(answer); }
    const QList<MsgBoxRequest>& requests() const { return m_requests; }
    // The prompts of the requests, in order.
    QStringList prompts() const;

private:
    int m_default;
    std::deque<int> m_answers;
    QList<MsgBoxRequest> m_requests;
    MsgBoxHook m_previous;
};
