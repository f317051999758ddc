#pragma once
// Shows the progress of a configuration upgrade: while the root settings load every
// item of an older configuration, one status line per job, ZDX, route and upload.

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class Progress_Dialog;
class VelmoraSettings_Class;

class EventHandler_Class : public QObject
{
    Q_OBJECT
public:
    explicit EventHandler_Class(VelmoraSettings_Class& settings, QObject* parent = nullptr);
    ~EventHandler_Class() override;

    // The progress window while an upgrade runs (null otherwise).
    Progress_Dialog* progress() const { return m_progress.get(); }

private:
    void StartingUpgrade();
    void FinishedUpgrade();
    void itemLoading(const QString& prefix, const QString& name);

    VelmoraSettings_Class& m_settings;
    std::unique_ptr<Progress_Dialog> m_progress;
    QList<QMetaObject::Connection> m_collections;
    int32_t m_counter = 0;
};
