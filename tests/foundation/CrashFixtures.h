#pragma once

// The installed product as the crash handler and the crash report see it: the user's local application
// data in a fresh folder (where the dump goes), the product's names and description, user preferences,
// installation values that point the crash-report server at this machine, and a log capture.

#include "foundation/Logger.h"
#include "foundation/MiniDumper.h"
#include "foundation/Preferences.h"
#include "foundation/ProductDescription.h"
#include "foundation/System.h"
#include "platform/Folders.h"
#include "platform/RegistryHive.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MissionFixtures.h"
#include "tests/support/UserPreferencesFixture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zevo::test
{

class CrashTest : public UserPreferencesTest
{
protected:
    void SetUp() override
    {
        UserPreferencesTest::SetUp();
        platform::overrideRoot(platform::Root::LocalAppData, folder_.str() + "/state");
        System::setProductNames("Kelto", "Vantrel Limiter");
        previousDescription_ = setProductDescription(&description_);
        install({});
    }
    void TearDown() override
    {
        setSystemPreferences(previousMachine_);
        machine_.reset();
        platform::RegistryHive::setPath(RegistryRoot::Machine, "");
        setProductDescription(previousDescription_);
        platform::overrideRoot(platform::Root::LocalAppData, std::nullopt);
        UserPreferencesTest::TearDown();
    }

    // The installation values of the product ("dword:" values are numbers).
    void install(const InstalledProduct::Values& values)
    {
        setSystemPreferences(previousMachine_);
        const std::string path = folder_.str() + "/machine.hive";
        InstalledProduct::writeHive(path, values);
        platform::RegistryHive::setPath(RegistryRoot::Machine, path);
        machine_ = std::make_unique<Preferences>(RegistryRoot::Machine, productKey, Preferences::openRead);
        previousMachine_ = setSystemPreferences(machine_.get());
    }

    std::string dumpPath() const { return folder_.str() + "/state/Kelto/Vantrel Limiter.dmp"; }
    void writeDump(const std::string& bytes) const
    {
        MiniDumper::dumpFile(); // makes the maker's folder
        std::ofstream(dumpPath(), std::ios::binary) << bytes;
    }
    // The names in the dump's folder, sorted.
    std::vector<std::string> dumpFolder() const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.str() + "/state/Kelto", ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    LogCapture log_;
    NamedProduct description_;
    ProductDescription* previousDescription_ = nullptr;
    std::unique_ptr<Preferences> machine_;
    Preferences* previousMachine_ = nullptr;
};

// A dump file read back: its records by tag, in order, and whether it is whole (a header, records that
// fit the file, "END " last and nothing after it).
struct DumpRecords
{
    explicit DumpRecords(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (data.size() < 32 || data.compare(0, 8, "ZEVODUMP") != 0 || number(data, 8, 4) != 1)
            return;
        size_t at = number(data, 12, 4);
        while (at + 16 <= data.size())
        {
            const std::string tag = data.substr(at, 4);
            const uint64_t length = number(data, at + 8, 8);
            if (length > data.size() - at - 16)
                return;
            tags.push_back(tag);
            payloads[tag] = data.substr(at + 16, length);
            at += 16 + length;
            if (tag == "END ")
            {
                whole = at == data.size();
                return;
            }
        }
    }

    static uint64_t number(const std::string& data, size_t at, size_t size)
    {
        uint64_t value = 0;
        for (size_t i = 0; i < size && at + i < data.size(); ++i)
            value |= uint64_t(static_cast<unsigned char>(data[at + i])) << (8 * i);
        return value;
    }
    uint64_t field(const std::string& tag, size_t at, size_t size) const
    {
        const auto found = payloads.find(tag);
        return found == payloads.end() ? 0 : number(found->second, at, size);
    }

    bool whole = false;
    std::vector<std::string> tags;
    std::map<std::string, std::string> payloads;
};

} // namespace zevo::test
