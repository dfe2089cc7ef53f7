#pragma once

#include "foundation/Preferences.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace zevo::test
{

// Installs user preferences on a fresh hive for the test and removes them afterwards.
class UserPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Where persistent parameters keep their values.
    std::unique_ptr<Preferences> stored();

    TestFolder folder_;
    std::unique_ptr<Preferences> preferences_;
    Preferences* previous_ = nullptr;
};

} // namespace zevo::test
