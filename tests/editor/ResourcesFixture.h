/*
 * Sets up an installed product for each test and withdraws it from the process afterwards. The
 * installed() that takes values writes them to the product, opens both preference stores and hands
 * these to the process. SetUp() calls it without values; a test may call it again with its own,
 * before building the Resources that is to see them. The remaining helpers make files: writePng()
 * goes through writeFile(), and writeWav() through wavBytes().
 */
#pragma once

// The installed product's preferences and folders for one test, as the process controller sets them, and
// the skin images and sample files the resource cache's tests install.

#include "foundation/Preferences.h"
#include "foundation/System.h"
#include "platform/Folders.h"
#include "platform/Image.h"
#include "platform/PngEncode.h"
#include "sampler/SampleWav.h"
#include "tests/support/MissionFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zevo::test
{

class ResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        System::setProductNames("Kelto", "Vantrel Limiter");
        installed({});
    }
    void TearDown() override
    {
        // The process holds bare pointers to the objects in machine_ and userValues_, and the
        // reader holds this, so all three are withdrawn before the fixture is destroyed.
        setSystemPreferences(nullptr);
        setUserPreferences(nullptr);
        System::setInstallationValueReader(nullptr);
        platform::RegistryHive::setPath(platform::RegistryRoot::Machine, "");
        platform::RegistryHive::setPath(platform::RegistryRoot::User, "");
        // Folder roots are shared by the whole process, and an override left behind would reach
        // the next test.
        for (platform::Root root :
             {platform::Root::LocalAppData, platform::Root::Documents, platform::Root::CommonAppData})
            platform::overrideRoot(root, std::nullopt);
    }

    void installed(InstalledProduct::Values values, const InstalledProduct::Values& user = {})
    {
        // Overwrites an InstallPath passed in; values is a copy, so the caller's own map stays as
        // it was.
        values["InstallPath"] = product_.installFolder();
        product_.install(values);
        product_.setUserValues(user);
        // The stores are opened once the values are in place. A second call destroys the previous
        // objects, so the process has to be given the new pointers each time.
        machine_ = std::make_unique<Preferences>(RegistryRoot::Machine, productKey, Preferences::openRead);
        userValues_ = std::make_unique<Preferences>(RegistryRoot::User, productKey, Preferences::openCreate);
        setSystemPreferences(machine_.get());
        setUserPreferences(userValues_.get());
        // Reads through the member and not through a copied pointer, so it follows a later
        // installed(). A missing value gives nullopt.
        System::setInstallationValueReader(
            [this](const std::string& name) -> std::optional<std::string>
            {
                std::string value;
                return machine_->getString(name, value) ? std::optional<std::string>(value) : std::nullopt;
            });
    }

    // A path below the install folder (the resources folder and default skin).
    std::string installed(const std::string& name) const { return product_.installFolder() + "/" + name; }

    // Writes the text below the install folder, making its folders.
    void writeFile(const std::string& name, const std::string& text) const
    {
        const std::string path = installed(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }

    // An opaque PNG of one colour (0xRRGGBB) below the install folder.
    void writePng(const std::string& name, int32_t width, int32_t height, uint32_t colour) const
    {
        auto image = platform::Image::create(width, height, platform::Image::Format::Opaque);
        image->beginAccess();
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                uint8_t* p = image->row(y) + x * 4;
                // The bytes run blue, green, red, alpha: 0x112233 becomes 33 22 11 FF.
                p[0] = uint8_t(colour);
                p[1] = uint8_t(colour >> 8);
                p[2] = uint8_t(colour >> 16);
                p[3] = 255;
            }
        image->endAccess();
        const std::vector<uint8_t> bytes = platform::encodePng(*image);
        writeFile(name, std::string(bytes.begin(), bytes.end()));
    }

    // A mono 16-bit WAV file of `frames` values of `value`, as bytes.
    static std::vector<uint8_t> wavBytes(int32_t frames, float value)
    {
        std::vector<float> values(size_t(frames) + 1, value);
        SampleDescriptor descriptor;
        descriptor.channels = 1;
        descriptor.frames = frames;
        descriptor.bitDepth = 16;
        // The descriptor points into values, which is declared first and so outlives both sample
        // and wav.
        descriptor.data = values.data();
        const Sample sample(nullptr, descriptor);
        SampleWav wav(sample);
        return wav.toBytes();
    }
    // Takes a full path, unlike writeFile(), so a test can also put a WAV outside the install
    // folder.
    void writeWav(const std::string& path, int32_t frames, float value) const
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const std::vector<uint8_t> bytes = wavBytes(frames, value);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
    }

    InstalledProduct product_;
    // Members are destroyed in reverse order, so both stores go before product_.
    std::unique_ptr<Preferences> machine_;
    std::unique_ptr<Preferences> userValues_;
};

} // namespace zevo::test
