#pragma once

#include "foundation/Preferences.h"
#include "tests/foundation/TestFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace zevo::test
{

// Installs user preferences on a fresh hive for the test and removes them afterwards.
class UserPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::RegistryHive::setPath(RegistryRoot::User, folder.str() + "/user.hive");
        preferences = std::make_unique<Preferences>(RegistryRoot::User, "Software\\Kelto\\Vantrel Limiter",
                                                    Preferences::openCreate);
        previous = setUserPreferences(preferences.get());
    }
    void TearDown() override
    {
        setUserPreferences(previous);
        platform::RegistryHive::setPath(RegistryRoot::User, "");
    }

    // Where persistent parameters keep their values.
    std::unique_ptr<Preferences> stored()
    {
        return preferences->openKey("Preferences", Preferences::openCreate);
    }

    TestFolder folder;
    std::unique_ptr<Preferences> preferences;
    Preferences* previous = nullptr;
};

} // namespace zevo::test
