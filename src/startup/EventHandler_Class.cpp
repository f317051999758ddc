/*
 * Turns the signals of a settings upgrade into status lines in a progress window. The constructor
 * only listens for the start and the finish, so the object must exist before the upgrade begins.
 * The start connects the loading signals of four collections to one shared counter, and the finish
 * drops every connection, so one object follows one upgrade.
 */
#include "startup/EventHandler_Class.h"

#include "forms/Progress_Dialog.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/Routing_Collection.h"
#include "settings/Uploads_Collection.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Collection.h"

EventHandler_Class::EventHandler_Class(VelmoraSettings_Class& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    connect(&settings, &VelmoraSettings_Class::StartingUpgrade, this,
            [this](const QString&) { StartingUpgrade(); });
    connect(&settings, &VelmoraSettings_Class::FinishedUpgrade, this, [this] { FinishedUpgrade(); });
}

// Defined here because the unique_ptr needs the complete Progress_Dialog type to delete it, and
// the header only declares it.
EventHandler_Class::~EventHandler_Class() = default;

void EventHandler_Class::StartingUpgrade()
{
    UserSettings_Class& user = m_settings.UserSettings();
    // The connection handles are collected so that FinishedUpgrade can undo exactly these.
    m_collections << connect(&user.Jobs(), &JobsSettings_Collection::JobLoading, this,
                             [this](QString& name) { itemLoading(QStringLiteral("Upgrading Job: "), name); });
    m_collections << connect(&user.ZDXS(), &ZDX_Collection::ZDXLoading, this,
                             [this](QString& name) { itemLoading(QStringLiteral("Upgrading ZDX: "), name); });
    m_collections << connect(&user.Routes(), &Routing_Collection::RouteLoading, this, [this](QString& name) {
        itemLoading(QStringLiteral("Upgrading Route: "), name);
    });
    m_collections << connect(
        &user.Uploads(), &Uploads_Collection::UploadLoading, this,
        [this](QString& name) { itemLoading(QStringLiteral("Upgrading Upload: "), name); });
    // Each item counts as one step: 3 jobs, 2 ZDXs, 1 route and no uploads make 6.
    const int32_t total =
        user.Jobs().Count() + user.ZDXS().Count() + user.Routes().Count() + user.Uploads().Count();
    m_progress = std::make_unique<Progress_Dialog>();
    m_progress->ShowDialog(QStringLiteral("Upgrading Configuration..."), true,
                           QStringLiteral("Commencing Upgrade"), false, total, false, 10, true);
    m_counter = 0;
}

void EventHandler_Class::itemLoading(const QString& prefix, const QString& name)
{
    // The counter is shown before it is raised, so the first item is reported at 0 and the sixth
    // at 5.
    if (m_progress) m_progress->UpdateStatus(prefix + name, m_counter);
    ++m_counter;
}

void EventHandler_Class::FinishedUpgrade()
{
    for (const QMetaObject::Connection& c : std::as_const(m_collections))
        disconnect(c);
    m_collections.clear();
    // This also drops the start and finish connections made in the constructor.
    disconnect(&m_settings, nullptr, this, nullptr);
    if (m_progress) m_progress->Complete(QStringLiteral("Upgraded Successfully"));
}
