#pragma once
// Small stored-item kinds for testing the settings-object and collection machinery.

#include "settings/NamedCollection.h"
#include "settings/SettingsObject.h"

// A kind with a defaults section, every key type, an indexed key and a key whose
// defaults value is read under another key.
#define WIDGET_KEYS(X)                                                                                       \
    X(Long, Density, "Density", 300, KeyOptions())                                                           \
    X(Boolean, UseADF, "UseADF", false, KeyOptions())                                                        \
    X(Boolean, HasColour, "HasColour", true, KeyOptions())                                                   \
    X(Double, CustomHeight, "CustomHeight", 11, KeyOptions())                                                \
    X(String, PaperSize, "PaperSize", "A4", KeyOptions())                                                    \
    X(Encrypted, Password, "Password", "", KeyOptions())                                                     \
    X(String, Field, "Field", "", KeyOptions().indexed(3))                                                   \
    X(Long, Backup, "Backup", 5, KeyOptions().defaultsUnder("Density"))                                      \
    X(Long, Counter, "Counter", 0, KeyOptions().alwaysStored())

class Widget_Class : public SettingsObject
{
    VELMORA_SETTINGS_KEYS(Widget_Class, WIDGET_KEYS)
public:
    static const SettingsKind& Kind();
    explicit Widget_Class(const QString& name = QString()) : SettingsObject(Kind(), name) {}
};

// A kind with fixed sections and no defaults section, like the user settings.
#define STATION_KEYS(X)                                                                                      \
    X(String, LastUser, "LastUser", "", KeyOptions().inSection("Settings"))                                  \
    X(Long, Refresh, "Refresh_Rate", 15, KeyOptions().inSection("Batch"))

class Station_Class : public SettingsObject
{
    VELMORA_SETTINGS_KEYS(Station_Class, STATION_KEYS)
public:
    static const SettingsKind& Kind();
    Station_Class() : SettingsObject(Kind()) {}
};

class Widgets_Collection : public NamedCollection<Widget_Class>
{
    Q_OBJECT
    VELMORA_COLLECTION_EVENTS(Widget)
public:
    static const CollectionKind& Kind();
    explicit Widgets_Collection(QObject* parent = nullptr) : NamedCollection(Kind(), parent) {}

protected:
    NamedCollection* createEmpty() const override { return new Widgets_Collection(); }
};
