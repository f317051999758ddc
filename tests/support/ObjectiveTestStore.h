#pragma once
// An Objective store made this workstation's store for one test: the server "Objective" on
// port 8008 (the upload types' and ZDX defaults), "objpb.dll" version 7.0.5, and the login
// kLogin / kPassword of the user "John Smith", whose default folder is the root folder.
// At the end of the test the failing-call switch is cleared, the call counts are reset and
// the libraries' connections are dropped, so no test sees another's.

#include "platform/dms/objective/ObjectiveStore.h"
#include "support/TempFolder.h"

#include <QString>

class ObjectiveTestStore
{
public:
    static constexpr char kServer[] = "Objective";
    static constexpr int32_t kPort = 8008;
    static constexpr char kLogin[] = "jsmith";
    static constexpr char kPassword[] = "Secret1";

    ObjectiveTestStore() : store(folder.file(QStringLiteral("objective")))
    {
        Objective::ObjectiveStore::setFailingCall(QString());
        Objective::ObjectiveStore::resetCallCounts();
        Objective::ObjectiveStore::dropConnections();
        m_ok = store.create(&m_error) && store.makeCurrent(&m_error);
        ownerId = m_ok ? store.addUser(QStringLiteral("John Smith")) : QString();
        m_ok = m_ok && !ownerId.isEmpty() &&
               store.addAccount(QLatin1String(kLogin), QLatin1String(kPassword), ownerId);
        if (!m_ok && m_error.isEmpty()) m_error = store.lastError();
    }
    ~ObjectiveTestStore()
    {
        Objective::ObjectiveStore::setFailingCall(QString());
        Objective::ObjectiveStore::resetCallCounts();
        Objective::ObjectiveStore::dropConnections();
    }
    ObjectiveTestStore(const ObjectiveTestStore&) = delete;
    ObjectiveTestStore& operator=(const ObjectiveTestStore&) = delete;

    // False (error() says why) when the store could not be made.
    bool ok() const { return m_ok; }
    const QString& error() const { return m_error; }

    TempFolder folder;
    Objective::ObjectiveStore store;
    QString ownerId; // the login's user: the default owner of what it stores

private:
    bool m_ok = false;
    QString m_error;
};
