/*
 * Checks the replaceable desktop services and the machine queries beside them. Dialogs, the URL
 * launcher, key states and the cursor shape are process-wide, so tests reset them before use or
 * put them back afterwards. Dialog answers and launches are supplied by the tests, which then look
 * at what was requested; the machine and processor tests ask the real system and therefore check
 * mostly lower bounds and prefixes.
 */
#include "platform/CpuProbe.h"
#include "platform/Dialogs.h"
#include "platform/Input.h"
#include "platform/Machine.h"
#include "platform/Shell.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

using namespace zevo::platform;

TEST(Dialogs, UnansweredRequestsLoseNothing)
{
    struct Case
    {
        DialogKind kind;
        DialogButton answer;
    };
    // With no script and no responder, a dialog that can be cancelled is cancelled, and one that
    // only informs is confirmed. No kind answers Yes or makes up a path, so nobody's data is
    // discarded or overwritten by default.
    const Case cases[] = {
        {DialogKind::Information, DialogButton::Ok},      {DialogKind::Error, DialogButton::Ok},
        {DialogKind::OkCancel, DialogButton::Cancel},     {DialogKind::YesNoCancel, DialogButton::Cancel},
        {DialogKind::OpenFile, DialogButton::Cancel},     {DialogKind::SaveFile, DialogButton::Cancel},
        {DialogKind::BrowseFolder, DialogButton::Cancel},
    };
    DialogService& service = DialogService::instance();
    service.reset();
    for (const Case& c : cases)
    {
        DialogRequest request;
        request.kind = c.kind;
        const DialogAnswer answer = service.ask(request);
        EXPECT_EQ(answer.button, c.answer);
        EXPECT_TRUE(answer.path.empty());
    }
    EXPECT_EQ(service.requests().size(), std::size(cases));
}

TEST(Dialogs, ScriptComesFirstThenTheResponderAndEveryRequestIsRecorded)
{
    DialogService& service = DialogService::instance();
    service.reset();
    // Scripted answers are used up in the order they were added, one for each request, whatever
    // kind of dialog asks.
    service.script({DialogButton::Yes, "", 0, 0});
    service.script({DialogButton::Ok, "/tmp/a.xml", 2, 0});
    service.setResponder(
        [](const DialogRequest& request)
        {
            DialogAnswer answer;
            answer.button = DialogButton::No;
            answer.path = request.title;
            return answer;
        });

    // Only the address is needed, to show that the recorded request keeps the owner it was given.
    int owner = 0;
    DialogRequest question{DialogKind::YesNoCancel, "Vantrel Limiter", "Save?", &owner, {}, "", "", 0, 0};
    EXPECT_EQ(service.ask(question).button, DialogButton::Yes);
    DialogRequest open{
        DialogKind::OpenFile, "Import", "", nullptr, {{"Presets", {"xml"}}}, "", "/x", 1, 0x1804};
    const DialogAnswer chosen = service.ask(open);
    EXPECT_EQ(chosen.path, "/tmp/a.xml");
    EXPECT_EQ(chosen.filterIndex, 2);
    // Both scripted answers are spent, so the responder is asked. It returns the title as the
    // path, which proves that it saw this request.
    const DialogAnswer third = service.ask(question);
    EXPECT_EQ(third.button, DialogButton::No);
    EXPECT_EQ(third.path, "Vantrel Limiter");

    const std::vector<DialogRequest> seen = service.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, "Save?");
    EXPECT_EQ(seen[0].owner, &owner);
    EXPECT_EQ(seen[1].flags, 0x1804u);
    EXPECT_EQ(seen[1].filters.at(0).extensions.at(0), "xml");

    service.reset();
    // reset also removed the responder: the same question that got No now falls back to Cancel.
    EXPECT_EQ(service.ask(question).button, DialogButton::Cancel);
}

TEST(Shell, OnlyWebAndMailAddressesAreOpened)
{
    struct Case
    {
        const char* url;
        bool opened;
    };
    // The scheme is matched without regard to case, and an address must have something after it.
    // The entries with a leading dash or a line break could be taken for options by a launched
    // program, so they are refused although they contain a web address.
    const Case cases[] = {
        {"http://kelto.example/", true},
        {"HTTPS://kelto.example/help?x=1", true},
        {"mailto:support@kelto.example", true},
        {"http://", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"ftp://kelto.example", false},
        {"-e http://x", false},
        {"http://x\n--help", false},
        {"", false},
    };
    std::vector<std::string> launched;
    setUrlLauncher(
        [&](const std::string& url)
        {
            launched.push_back(url);
            return true;
        });
    for (const Case& c : cases)
    {
        launched.clear();
        EXPECT_EQ(openUrl(c.url), c.opened ? UrlResult::Opened : UrlResult::Refused) << c.url;
        // The launcher must not even be called for a refused address, so the number of launches is
        // checked along with the result.
        EXPECT_EQ(launched.size(), c.opened ? 1u : 0u) << c.url;
    }
    // An allowed address whose launcher reports false gives Failed, which callers can tell apart
    // from Refused.
    setUrlLauncher([](const std::string&) { return false; });
    EXPECT_EQ(openUrl("http://x"), UrlResult::Failed);
    setUrlLauncher(nullptr);
}

TEST(Input, KeyTableAndCursorRecorder)
{
    releaseAllKeys();
    setKeyDown(16, true);
    setKeyDown(300, true); // not a key code: ignored
    EXPECT_TRUE(isKeyDown(16));
    EXPECT_FALSE(isKeyDown(17));
    EXPECT_FALSE(isKeyDown(-1));
    EXPECT_FALSE(isKeyDown(300));
    releaseAllKeys();
    EXPECT_FALSE(isKeyDown(16));

    // The counter runs for the whole process, so only the difference is compared.
    const uint64_t before = cursorShapeChanges();
    setCursorShape(CursorShape::Wait);
    setCursorShape(CursorShape::Wait);
    EXPECT_EQ(cursorShape(), CursorShape::Wait);
    // Setting the same shape twice counts as two: the counter follows calls, not differences.
    EXPECT_EQ(cursorShapeChanges(), before + 2);
    setCursorShape(CursorShape::Arrow);
}

TEST(Machine, ProcessorsNameAndErrorTexts)
{
    EXPECT_GE(processorCount(), 1u);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(operatingSystemName().rfind("Linux", 0), 0u);
    EXPECT_EQ(errorText(ENOENT), "No such file or directory");
}

TEST(CpuProbe, HardwareAnswersAndKeepsTheRegisterItTests)
{
    const CpuProbe& probe = hardwareCpuProbe();
    // The cpuid query below makes sense only if the instruction exists, so the test stops here
    // without it.
    ASSERT_TRUE(probe.hasCpuid());
    // Leaf 0 returns the highest basic leaf in eax, so at least leaf 1 must be available.
    EXPECT_GE(probe.cpuid(0).eax, 1u);
    EXPECT_EQ(probe.counterFrequency(), 1000000000u);
    EXPECT_TRUE(probe.keepsSSEState());
}
