#pragma once
// Helpers of the window tests: a scoped answer to modal windows, the screen's size,
// and a fixture with the root settings object for saved window positions.

#include "foundation/MsgBox.h"
#include "foundation/SettingsStore_Class.h"
#include "support/CaptureSettingsTest.h"

#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <functional>

// Answers every modal window shown while it lives; counts the windows it answered.
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<int(QWidget&)> answer) : m_answer(std::move(answer))
    {
        m_previous = MsgBoxTesting::setModalHook([this](QWidget& w) {
            ++m_count;
            return m_answer(w);
        });
    }
    ~ModalAnswer() { MsgBoxTesting::setModalHook(m_previous); }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;
    int count() const { return m_count; }

private:
    std::function<int(QWidget&)> m_answer;
    ModalHook m_previous;
    int m_count = 0;
};

// Confirms a file dialog as its Open (Save, Choose) button would; its result.
inline int acceptFileDialog(QFileDialog& dialog)
{
    static_cast<QDialog&>(dialog).accept(); // QFileDialog's own accept() checks the choice
    return dialog.result();
}

inline QRect screenRect()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// The root settings object over a fresh settings file, for saved window positions; its
// main store falls back to the registry as start-up's does.
class PositionTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        m_registryFallback = true;
        CaptureSettingsTest::SetUp();
    }
    SettingsStore_Class& store() { return root->MainStore(); }
    // In the file (the registry is not asked: nothing is stored there in these tests).
    bool hasKey(const QString& key)
    {
        return store().INIFile().SettingExists(QStringLiteral("Settings"), key);
    }
    int32_t savedValue(const QString& key)
    {
        return store().PeekLongSetting(QStringLiteral("Settings"), key, -12345);
    }
};
