/*
 * Turns calls on the module into JSON requests, each naming its "operation", and sends them
 * through Call to the document or the records service. A log-on yields a session text, which the
 * caller passes to the later calls until it logs off. The lookup windows and the keyword picker
 * fetch a list first, then let the installed ClientWindows choose from it by index and translate
 * the index back to an id. That window pointer is the one piece of process-wide state; the
 * certificate file and the installed mark come from the registry.
 */
#include "platform/dms/meridio/MeridioModule.h"

#include "platform/dms/meridio/MeridioTransport.h"
#include "platform/dms/meridio/MeridioWebServices.h"
#include "platform/registry/Registry.h"
#include "platform/system/SystemInfo.h"

#include <QJsonArray>

namespace Meridio {

namespace {

// The pointer lives in a function so that SetClientWindows and clientWindows share one variable,
// which is null until a window layer is set. It is returned by reference so the setter can assign
// through it.
ClientWindows*& installedMeridioWindows()
{
    static ClientWindows* windows = nullptr;
    return windows;
}

// Create reads this once and keeps it in the module, while the keyword picker reads it at each
// Pick. A changed registry value therefore reaches an existing Module only when it is created
// anew.
QString caFileOfModule()
{
    return Registry::read(Registry::Root::LocalMachine, QLatin1String(kModuleKey), QLatin1String(kCaFileValue)).text;
}

QString workstationUser()
{
    return SystemInfo::loggedOnUserName();
}

// Keeps the order of the reply, because the windows answer with indexes into this list. A reply
// without an "items" array gives an empty list; an entry without an id gets 0 and one without a
// name an empty text.
QList<ListItem> listOf(const QJsonObject& reply)
{
    QList<ListItem> items;
    for (const QJsonValue& v : reply.value(QStringLiteral("items")).toArray())
        items.append({v.toObject().value(QStringLiteral("id")).toInt(),
                      v.toObject().value(QStringLiteral("name")).toString()});
    return items;
}

} // namespace

// Writes the value Create looks for, then the certificate file; the second write is skipped when
// the first fails, so the error is that of the write that failed.
bool InstallModule(const QString& caFile, QString* error)
{
    const QString key = QLatin1String(kModuleKey);
    return Registry::writeString(Registry::Root::LocalMachine, key, QLatin1String(kInstalledValue),
                                 QStringLiteral("4.4"), error) &&
           Registry::writeString(Registry::Root::LocalMachine, key, QLatin1String(kCaFileValue), caFile, error);
}

// The parent and child names here together spell kModuleKey, so a change to that constant has to
// be made here as well.
bool UninstallModule(QString* error)
{
    return Registry::deleteSubKey(Registry::Root::LocalMachine, QStringLiteral("Software\\Velmora"),
                                  QStringLiteral("Velmora to Meridio"), error);
}

std::unique_ptr<Module> Module::Create(QString* error)
{
    // Only the presence of the value counts; its text is not compared with anything.
    if (Registry::read(Registry::Root::LocalMachine, QLatin1String(kModuleKey), QLatin1String(kInstalledValue))
            .type == Registry::Type::Missing) {
        if (error) *error = QStringLiteral("The Velmora to Meridio module is not registered on this workstation");
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it; this static member can.
    std::unique_ptr<Module> module(new Module);
    module->m_caFile = caFileOfModule();
    return module;
}

Module::~Module() = default;

void Module::SetFlag(bool value)
{
    m_flag = value;
}

void Module::SetModulePath(const QString& path)
{
    m_modulePath = path;
}

// Used for the calls made with records false, the log-ons among them, so it has to be set before
// the first LogOn.
void Module::SetDocumentServiceAddress(const QString& address)
{
    m_documentAddress = address;
}

void Module::SetRecordsServiceAddress(const QString& address)
{
    m_recordsAddress = address;
}

// Takes effect from the next request, since the transport settings are put together for each call.
void Module::SetAllowPlainHttp(bool allow)
{
    m_allowPlainHttp = allow;
}

// The way to the services for every request of this class: records picks the address, and a
// failure leaves its reason in m_lastError. Callers that need no more than success or failure pass
// a null reply.
bool Module::call(bool records, const QJsonObject& request, QJsonObject* reply)
{
    const TransportSettings settings{m_allowPlainHttp, m_caFile};
    return Call(settings, records ? m_recordsAddress : m_documentAddress, request, reply, &m_lastError);
}

// An empty result covers both a failed call and a reply that has no session string.
QString Module::LogOn(const QString& user, const QString& password)
{
    QJsonObject reply;
    if (!call(false,
              {{QStringLiteral("operation"), QStringLiteral("LogOn")},
               {QStringLiteral("user"), user},
               {QStringLiteral("password"), password}},
              &reply))
        return QString();
    return reply.value(QStringLiteral("session")).toString();
}

// Sends the name of the user logged on to the workstation and no password field; the answer is
// read as in LogOn.
QString Module::UnifiedLogOn()
{
    QJsonObject reply;
    if (!call(false,
              {{QStringLiteral("operation"), QStringLiteral("UnifiedLogOn")}, {QStringLiteral("user"), workstationUser()}},
              &reply))
        return QString();
    return reply.value(QStringLiteral("session")).toString();
}

bool Module::LogOff(const QString& session)
{
    return call(false, {{QStringLiteral("operation"), QStringLiteral("LogOff")}, {QStringLiteral("session"), session}},
                nullptr);
}

// The "Set" flags travel beside their values so that a value left out can be told from an empty
// one: categoryId 0 with categorySet false means no category was given. The properties go as three
// parallel arrays, where the entries at one index belong together. *documentId is written only on
// success and must not be null.
bool Module::AddDocument(const QString& session, const NewDocument& d, int32_t* documentId)
{
    QJsonArray keywords;
    for (int32_t id : d.keywordIds)
        keywords.append(id);
    QJsonObject reply;
    if (!call(false,
              {{QStringLiteral("operation"), QStringLiteral("AddDocument")},
               {QStringLiteral("session"), session},
               {QStringLiteral("file"), d.file},
               {QStringLiteral("title"), d.title},
               {QStringLiteral("author"), d.author},
               {QStringLiteral("authorSet"), d.authorSet},
               {QStringLiteral("comment"), d.comment},
               {QStringLiteral("commentSet"), d.commentSet},
               {QStringLiteral("categoryId"), d.categoryId},
               {QStringLiteral("categorySet"), d.categorySet},
               {QStringLiteral("keywordIds"), keywords},
               {QStringLiteral("propertyNames"), QJsonArray::fromStringList(d.propertyNames)},
               {QStringLiteral("propertyKinds"), QJsonArray::fromStringList(d.propertyKinds)},
               {QStringLiteral("propertyValues"), QJsonArray::fromStringList(d.propertyValues)}},
              &reply))
        return false;
    *documentId = reply.value(QStringLiteral("documentId")).toInt();
    return true;
}

int32_t Module::DefaultFolder(const QString& session)
{
    QJsonObject reply;
    if (!call(false,
              {{QStringLiteral("operation"), QStringLiteral("DefaultFolder")}, {QStringLiteral("session"), session}},
              &reply))
        return -1;
    // The default of -1 makes a reply without a folder id look like a failed call, so callers need
    // one test, below 0.
    return reply.value(QStringLiteral("folderId")).toInt(-1);
}

bool Module::FileInFolder(const QString& session, int32_t folderId, int32_t documentId)
{
    return call(false,
                {{QStringLiteral("operation"), QStringLiteral("FileInFolder")},
                 {QStringLiteral("session"), session},
                 {QStringLiteral("folderId"), folderId},
                 {QStringLiteral("documentId"), documentId}},
                nullptr);
}

// Goes to the records service with the session text that the document service gave out at log-on.
bool Module::DeclareAsRecord(const QString& session, int32_t documentId, int32_t containerId)
{
    return call(true,
                {{QStringLiteral("operation"), QStringLiteral("DeclareRecord")},
                 {QStringLiteral("session"), session},
                 {QStringLiteral("documentId"), documentId},
                 {QStringLiteral("containerId"), containerId}},
                nullptr);
}

bool Module::RemoveDocument(const QString& session, int32_t documentId)
{
    return call(false,
                {{QStringLiteral("operation"), QStringLiteral("RemoveDocument")},
                 {QStringLiteral("session"), session},
                 {QStringLiteral("documentId"), documentId}},
                nullptr);
}

// Fetches a browse list by operation name; *list is left untouched when the call fails.
bool Module::items(bool records, const QString& session, const char* operation, QList<ListItem>* list)
{
    QJsonObject reply;
    if (!call(records,
              {{QStringLiteral("operation"), QLatin1String(operation)}, {QStringLiteral("session"), session}},
              &reply))
        return false;
    *list = listOf(reply);
    return true;
}

// Returns an id although the window answers with an index. With items of ids 7 and 12, a chosen
// index of 1 returns 12 and sets name to that item's name. On failure or cancel name stays as it
// was.
int32_t Module::CategoryLookup(const QString& session, int32_t currentId, QString& name)
{
    QList<ListItem> list;
    if (!items(false, session, "Categories", &list)) return -1;
    ClientWindows* windows = clientWindows();
    const int32_t chosen = windows ? windows->ChooseOne(false, list, currentId, lookupPosition) : -1;
    // Catches the -1 of a cancelled or absent window as well as an index past the end of the list.
    if (chosen < 0 || chosen >= list.size()) return -1;
    name = list[chosen].name;
    return list[chosen].id;
}

// Works as CategoryLookup does, but asks the records service and keeps its window place in
// browsePosition, so the two windows remember their places separately.
int32_t Module::ContainerBrowse(const QString& session, int32_t currentId, QString& name)
{
    QList<ListItem> list;
    if (!items(true, session, "Containers", &list)) return -1;
    ClientWindows* windows = clientWindows();
    const int32_t chosen = windows ? windows->ChooseOne(true, list, currentId, browsePosition) : -1;
    if (chosen < 0 || chosen >= list.size()) return -1;
    name = list[chosen].name;
    return list[chosen].id;
}

// Only stores the values; the server is first contacted in KeywordPicker::Pick.
bool KeywordConnection::Initialise(const QString& user, const QString& password, const QString& server)
{
    m_user = user;
    m_password = password;
    m_server = server;
    return true;
}

// Runs a whole session of its own: log on, fetch the keywords, log off, then show the window. The
// session is thus closed before the user starts choosing, however long that takes.
bool KeywordPicker::Pick(const QStringList& preselected, KeywordConnection& connection, QStringList* picked)
{
    const TransportSettings settings{connection.m_allowPlainHttp, caFileOfModule()};
    const QString address = ServiceAddress(connection.m_server, kDocumentServicePath);
    QJsonObject reply;
    // A blank user name, spaces included, selects the log-on as the workstation's user.
    const bool unified = connection.m_user.trimmed().isEmpty();
    if (!Call(settings, address,
              {{QStringLiteral("operation"), unified ? QStringLiteral("UnifiedLogOn") : QStringLiteral("LogOn")},
               {QStringLiteral("user"), unified ? workstationUser() : connection.m_user},
               {QStringLiteral("password"), connection.m_password}},
              &reply, &m_lastError))
        return false;
    const QString session = reply.value(QStringLiteral("session")).toString();
    // The result is kept rather than returned at once, so that the log-off below also runs when
    // the listing failed.
    const bool listed = Call(settings, address,
                             {{QStringLiteral("operation"), QStringLiteral("Keywords")}, {QStringLiteral("session"), session}},
                             &reply, &m_lastError);
    // The log-off gets its own reply and error text; sharing them would overwrite the keywords or
    // the reason the listing failed.
    QString ignored;
    QJsonObject none;
    // The keywords are what was asked for; a log-off the server refuses leaves only its session.
    static_cast<void>(Call(settings, address,
                           {{QStringLiteral("operation"), QStringLiteral("LogOff")}, {QStringLiteral("session"), session}},
                           &none, &ignored));
    if (!listed) return false;
    const QList<ListItem> keywords = listOf(reply);
    QList<int32_t> ticked;
    for (const QString& entry : preselected) {
        // Takes the part after the last separator: "Tax:$:12" gives 12, and a bare "12" gives 12
        // too. An entry such as "Tax" has no number there and is skipped.
        const QString id = entry.section(QStringLiteral(":$:"), -1).trimmed();
        bool ok = false;
        const int32_t value = id.toInt(&ok);
        if (ok) ticked.append(value);
    }
    ClientWindows* windows = clientWindows();
    QList<int32_t> chosen;
    if (!windows || !windows->PickKeywords(keywords, ticked, &chosen)) return false;
    // Cleared only once the window was accepted, so a cancel leaves the caller's earlier choice
    // intact.
    picked->clear();
    // Indexes outside the list are passed over. The entries are built in the form the loop over
    // preselected reads, so a result can be handed back as the next preselection.
    for (int32_t index : chosen)
        if (index >= 0 && index < keywords.size())
            picked->append(keywords[index].name + QStringLiteral(":$:") + QString::number(keywords[index].id));
    return true;
}

// The pointer is stored without taking ownership: the object must outlive its use here, or be
// replaced by null first. With null the lookups return -1 and Pick returns false.
void SetClientWindows(ClientWindows* windows)
{
    installedMeridioWindows() = windows;
}

ClientWindows* clientWindows()
{
    return installedMeridioWindows();
}

} // namespace Meridio
