#pragma once
// A fixture for the ZDX tests: a settings file per test (SettingsFileTest), and a ZDX
// loaded from a store, or read back from the file by a fresh store of its own, as the
// next start of the program reads it.

#include "foundation/SettingsStore_Class.h"
#include "platform/ini/ProfileFile.h"
#include "settings/ZDX_Class.h"
#include "support/SettingsFileTest.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <memory>

class ZdxFileTest : public SettingsFileTest
{
protected:
    // The ZDX of the store, loaded with its fields, pages and groups.
    std::unique_ptr<ZDX_Class> loadZdx(const char* name, SettingsStore_Class& on)
    {
        auto zdx = std::make_unique<ZDX_Class>(q(name));
        zdx->setSettingsStore(&on);
        beforeLoad(*zdx);
        EXPECT_TRUE(zdx->Load());
        return zdx;
    }
    // The same ZDX read back from the file by a store of its own (kept in other).
    std::unique_ptr<ZDX_Class> reread(const char* name)
    {
        ProfileFile::DropCache();
        other = std::make_unique<SettingsStore_Class>();
        other->setFileName(path());
        return loadZdx(name, *other);
    }
    // What a fixture sets on a ZDX before it loads.
    virtual void beforeLoad(ZDX_Class&) {}

    std::unique_ptr<SettingsStore_Class> other;
};
