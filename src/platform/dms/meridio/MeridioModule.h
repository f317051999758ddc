#pragma once
// The Velmora to Meridio module as the program uses it, and the two keyword-picker classes:
// sessions, adding a document with its properties, filing it in a folder or declaring it as
// a record, and the module's category lookup and container browse windows. Only the calls
// the program makes are here.
//
// The module has no Linux build: this stand-in speaks to the Meridio web services
// (MeridioWebServices.h) through the transport of MeridioTransport.h. It is installed when
// the registry key kModuleKey (HKEY_LOCAL_MACHINE) holds the value kInstalledValue; its value
// kCaFileValue names the certificates trusted for the servers ("" for the system's). Its
// windows are drawn by the program's window layer through ClientWindows.

#include "platform/dms/meridio/MeridioStore.h"

#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace Meridio {

inline constexpr char kModuleKey[] = "Software\\Velmora\\Velmora to Meridio";
inline constexpr char kInstalledValue[] = "Installed";
inline constexpr char kCaFileValue[] = "CA File";

// Installs the module on this workstation (tests, demos): trusting the certificates of caFile.
[[nodiscard]] bool InstallModule(const QString& caFile, QString* error = nullptr);
[[nodiscard]] bool UninstallModule(QString* error = nullptr);

// What "add document" sends: the title and the values of the mapping rows.
struct NewDocument
{
    QString file; // the copy on the upload share
    QString title;
    QString author;
    bool authorSet = false;
    QString comment;
    bool commentSet = false;
    int32_t categoryId = 0;
    bool categorySet = false;
    QList<int32_t> keywordIds;
    QStringList propertyNames;
    QStringList propertyKinds;
    QStringList propertyValues;
};

// A window's left, top, right and bottom edges as the module keeps them; -1 each when the
// window has no stored place.
struct WindowPosition
{
    int32_t left = -1;
    int32_t top = -1;
    int32_t right = -1;
    int32_t bottom = -1;
};

class Module
{
public:
    // The module; null (reason in *error) when it is not installed.
    static std::unique_ptr<Module> Create(QString* error);
    ~Module();

    void SetFlag(bool value);
    void SetModulePath(const QString& path);
    void SetDocumentServiceAddress(const QString& address);
    void SetRecordsServiceAddress(const QString& address);
    // Plain http service addresses are refused unless this is set.
    void SetAllowPlainHttp(bool allow);

    // The session text; "" when the log-on failed (reason in lastError).
    QString LogOn(const QString& user, const QString& password);
    // The log-on as the workstation's user.
    QString UnifiedLogOn();
    [[nodiscard]] bool LogOff(const QString& session);

    // The calls below return false (or a value below 0) with the reason in lastError.
    [[nodiscard]] bool AddDocument(const QString& session, const NewDocument& document, int32_t* documentId);
    int32_t DefaultFolder(const QString& session);
    [[nodiscard]] bool FileInFolder(const QString& session, int32_t folderId, int32_t documentId);
    [[nodiscard]] bool DeclareAsRecord(const QString& session, int32_t documentId, int32_t containerId);
    // Takes a document added in this session out again (its upload row failed after adding).
    [[nodiscard]] bool RemoveDocument(const QString& session, int32_t documentId);
    // The module's windows: the chosen id, below 0 when cancelled (or failed); name is the
    // current name going in and the chosen one coming out.
    int32_t CategoryLookup(const QString& session, int32_t currentId, QString& name);
    int32_t ContainerBrowse(const QString& session, int32_t currentId, QString& name);
    WindowPosition lookupPosition;
    WindowPosition browsePosition;

    QString lastError() const { return m_lastError; }

private:
    Module() = default;
    [[nodiscard]] bool call(bool records, const QJsonObject& request, QJsonObject* reply);
    [[nodiscard]] bool items(bool records, const QString& session, const char* operation,
                             QList<ListItem>* list);

    QString m_documentAddress;
    QString m_recordsAddress;
    QString m_modulePath;
    QString m_caFile;
    bool m_flag = false;
    bool m_allowPlainHttp = false;
    QString m_lastError;
};

// The keyword picker's connection: user, password and server of the document service.
class KeywordConnection
{
public:
    [[nodiscard]] bool Initialise(const QString& user, const QString& password, const QString& server);
    void SetAllowPlainHttp(bool allow) { m_allowPlainHttp = allow; }
    QString lastError() const { return m_lastError; }

private:
    friend class KeywordPicker;
    QString m_user;
    QString m_password;
    QString m_server;
    bool m_allowPlainHttp = false;
    QString m_lastError;
};

// The keyword picker: shows the server's keywords with the preselected entries ticked and
// fills picked with the entries chosen, each "name:$:id". False when cancelled or failed.
class KeywordPicker
{
public:
    [[nodiscard]] bool Pick(const QStringList& preselected, KeywordConnection& connection,
                            QStringList* picked);
    QString lastError() const { return m_lastError; }

private:
    QString m_lastError;
};

// The module's and the picker's windows, drawn by the program's window layer.
class ClientWindows
{
public:
    virtual ~ClientWindows() = default;
    // A list of categories (containers: isContainer) to choose one from, the current one
    // selected; position is the window's place going in and coming out. The chosen item's
    // index, -1 when cancelled.
    virtual int32_t ChooseOne(bool isContainer, const QList<ListItem>& items, int32_t currentId,
                              WindowPosition& position) = 0;
    // The keywords with the entries whose ids are in preselected ticked; the indexes ticked
    // when accepted, false when cancelled.
    [[nodiscard]] virtual bool PickKeywords(const QList<ListItem>& keywords,
                                            const QList<int32_t>& preselected, QList<int32_t>* picked) = 0;
};
void SetClientWindows(ClientWindows* windows);
ClientWindows* clientWindows();

} // namespace Meridio
