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
        platform::RegistryHive::setPath(RegistryRoot::User, folder_.str() + "/user.hive");
        preferences_ = std::make_unique<Preferences>(RegistryRoot::User, "Software\\Kelto\\Vantrel Limiter",
                                                     Preferences::openCreate);
        previous_ = setUserPreferences(preferences_.get());
    }
    void TearDown() override
    {
        setUserPreferences(previous_);
        platform::RegistryHive::setPath(RegistryRoot::User, "");
    }

    // Where persistent parameters keep their values.
    std::unique_ptr<Preferences> stored()
    {
        return preferences_->openKey("Preferences", Preferences::openCreate);
    }

    TestFolder folder_;
    std::unique_ptr<Preferences> preferences_;
    Preferences* previous_ = nullptr;
};

} // namespace zevo::test
