#pragma once

#include "platform/PlugInHost.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace zevo::platform
{

// A control of the stand-in plug-in library: one value the host automates, shows and stores. A plug-in
// derives from it for each of its parameters; the process owns its controls.
//
// The host-side value is the library's own: it is what the host last set or what the plug-in last told
// it, read by the host at any time, so it is kept in an atomic word.
class CProcessControl : public HostedControl
{
public:
    CProcessControl() = default;
    CProcessControl(const CProcessControl&) = delete;
    CProcessControl& operator=(const CProcessControl&) = delete;
    ~CProcessControl() override = default;

    // The library's table, in its order, with its own answers.
    int32_t getId() override { return 0; }
    virtual int32_t queryState() { return 0; }
    virtual void notifyState(int32_t) {}
    virtual int32_t queryValue(int32_t) { return 0; }
    virtual bool queryFlag(int32_t) { return false; }
    void getName(char* buffer, int32_t size, int32_t unused) override;
    virtual int32_t queryFirst() { return 0; }
    virtual int32_t querySecond() { return 0; }
    virtual int32_t queryThird() { return 0; }
    void getValueText(char* buffer, int32_t size, int32_t unused) override;
    bool isAutomatable() override { return false; }
    virtual void notifyValue(int32_t) {}

    // The library's own value.
    int32_t getValue() override { return value_.load(std::memory_order_relaxed); }
    void setValue(int32_t value) { value_.store(value, std::memory_order_relaxed); }
    // No text names a value here.
    bool getValueForText(const std::string& text, int32_t& value, std::string& shown) override;

    // Writes the text into the buffer, cut to size - 1 characters and terminated; nothing for a size
    // below 1.
    static void copyText(const std::string& text, char* buffer, int32_t size);

private:
    std::atomic<int32_t> value_{0};
};

} // namespace zevo::platform
