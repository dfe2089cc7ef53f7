/*
 * Points the user registry root at a hive file in the test's own folder, then opens preferences on
 * it and installs them; teardown puts the previous ones back.
 */
#include "tests/support/UserPreferencesFixture.h"

namespace zevo::test
{

void UserPreferencesTest::SetUp()
{
    // The path must be set before Preferences opens the root below.
    platform::RegistryHive::setPath(RegistryRoot::User, folder_.str() + "/user.hive");
    preferences_ = std::make_unique<Preferences>(RegistryRoot::User, "Software\\Kelto\\Vantrel Limiter",
                                                 Preferences::openCreate);
    previous_ = setUserPreferences(preferences_.get());
}

void UserPreferencesTest::TearDown()
{
    setUserPreferences(previous_);
    platform::RegistryHive::setPath(RegistryRoot::User, "");
}

std::unique_ptr<Preferences> UserPreferencesTest::stored()
{
    return preferences_->openKey("Preferences", Preferences::openCreate);
}

} // namespace zevo::test
