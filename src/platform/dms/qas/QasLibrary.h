#pragma once
// The QAS address-capture interface as the program calls it: started once, an interactive
// search in the interface's own window, the chosen address read line by line into buffers,
// error messages and system information, and shut down at the end. Buffers are filled as the
// library fills them: the text and a NUL, or, for a text of the whole buffer's length, the
// buffer full with no NUL.
//
// QAS has no Linux build: this is a stand-in over a small address store (QasStore.h: a SQLite
// file of addresses, each a list of lines). The search window is drawn by the program's window
// layer (SetSearchWindow); without one every search ends without a result.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;

namespace Qas {

// Error codes the stand-in answers (the interface's codes are negative).
inline constexpr int32_t kNotStarted = -1100;
inline constexpr int32_t kNoSuchLine = -1101;
inline constexpr int32_t kRefused = -1102;    // a call that tests make fail
inline constexpr int32_t kNoAddresses = -1103; // the store cannot be read

class Library
{
public:
    virtual ~Library() = default;
    virtual int32_t QAProWV_UIStartup(const QString& title, const QString& a, const QString& b, const QString& c,
                                      const QString& d, int32_t flags) = 0;
    virtual void QAProWV_UIShutdown(int32_t code) = 0;
    // Above 0: a picked address's lines are ready; 0: no result (the operator closed the
    // window); below 0: an error code.
    virtual int32_t QAProWV_UISearch(const QString& initial) = 0;
    virtual int32_t QAProWV_UIResultCount(int32_t* count) = 0;
    virtual int32_t QAProWV_UIGetResult(int32_t index, QByteArray* buffer, int32_t length) = 0;
    virtual void QAErrorMessage(int32_t code, QByteArray* buffer, int32_t length) = 0;
    virtual int32_t QASystemInfo(int32_t index, QByteArray* buffer, int32_t length) = 0;
};

// "QAUWVED.DLL": null (the reason in *error, as the loader gives it) when the interface is not
// installed (no store configured).
Library* LoadLibrary(QString* error = nullptr);

// The interface's search window: the addresses of the store, each as its lines; the chosen
// index, -1 when the operator closed the window without a choice.
class SearchWindow
{
public:
    virtual ~SearchWindow() = default;
    virtual int32_t pickAddress(QWidget* owner, const QString& title, const QList<QStringList>& addresses) = 0;
};
void SetSearchWindow(SearchWindow* window);

} // namespace Qas
