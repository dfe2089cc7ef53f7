// The host's editor, over the test plug-in file whose editor is the panel (tests/host/panel): its
// picture without a display, and the editor in a window on an X server of the test's own (Xvfb; the
// window test is skipped, saying why, only when Xvfb cannot start). The window holds the editor's own
// window and shows what the picture shows, the messages posted to the editor from its thread arrive
// in order while the audio renders, and closing the window or Ctrl-C ends the host cleanly.

#include "platform/PngDecode.h"
#include "tests/host/HostRun.h"
#include "tests/support/TestFolder.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

using namespace zevo::test;
using Clock = std::chrono::steady_clock;

bool mentions(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Pixels as 0xRRGGBB, rows top first.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool operator==(const Picture&) const = default;
};

Picture readPng(const std::string& path)
{
    struct Target
    {
        std::vector<uint8_t> bytes;
        uint32_t width = 0, height = 0;
    } target;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return {};
    const ZevoPngLimits limits{4096, 4096, 1u << 24};
    const ZevoPngStatus status = zevoPngDecode(
        file, &limits,
        [](void* context, uint32_t width, uint32_t height, size_t* stride) -> unsigned char* {
            auto* into = static_cast<Target*>(context);
            into->width = width;
            into->height = height;
            into->bytes.resize(size_t(width) * height * 4);
            *stride = size_t(width) * 4;
            return into->bytes.data();
        },
        &target);
    std::fclose(file);
    Picture picture;
    if (status != ZEVO_PNG_OK)
        return picture;
    picture.width = int(target.width);
    picture.height = int(target.height);
    for (size_t i = 0; i + 3 < target.bytes.size(); i += 4)
        picture.pixels.push_back(uint32_t(target.bytes[i + 2]) << 16 | uint32_t(target.bytes[i + 1]) << 8 | target.bytes[i]);
    return picture;
}

uint32_t at(const Picture& picture, int x, int y)
{
    return picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
}

// The host program running on its own while the test watches what it writes.
class RunningHost
{
public:
    RunningHost(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
    {
        std::vector<std::string> words = {VANTREL_HOST_PROGRAM};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // The test's variables first, so they win over the inherited ones.
        std::vector<std::string> variables = environment;
        for (char** entry = environ; *entry; ++entry)
            variables.emplace_back(*entry);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        int toOut[2], toErr[2];
        if (pipe(toOut) != 0 || pipe(toErr) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toOut[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, toErr[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        for (int fd : {toOut[0], toOut[1], toErr[0], toErr[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(toOut[1]);
        close(toErr[1]);
        out_ = toOut[0];
        err_ = toErr[0];
    }
    RunningHost(const RunningHost&) = delete;
    RunningHost& operator=(const RunningHost&) = delete;
    ~RunningHost()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }

    // Reads what it wrote until the condition holds or the time is up.
    bool waitFor(const std::function<bool()>& condition, double seconds)
    {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (!condition())
        {
            if (Clock::now() > deadline)
                return false;
            read(50);
        }
        return true;
    }
    // The exit status once it ends within the time, else -1.
    int wait(double seconds)
    {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline)
        {
            read(20);
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_)
            {
                pid_ = -1;
                read(0);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }
    void signal(int number) const { kill(pid_, number); }

    std::string out;
    std::string err;

private:
    void read(int milliseconds)
    {
        pollfd descriptors[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (poll(descriptors, 2, milliseconds) <= 0)
            return;
        char buffer[4096];
        for (int i = 0; i < 2; ++i)
            if (descriptors[i].revents & POLLIN)
                if (const ssize_t n = ::read(descriptors[i].fd, buffer, sizeof buffer); n > 0)
                    (i == 0 ? out : err).append(buffer, size_t(n));
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

Picture screenshot(Display* display, ::Window window, int width, int height)
{
    Picture picture{width, height, {}};
    XSync(display, False);
    XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return picture;
}

// The ids of the "message N" lines, in the order written.
std::vector<int> messageIds(const std::string& text)
{
    std::vector<int> ids;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("message ", 0) == 0)
            ids.push_back(std::stoi(line.substr(8)));
    return ids;
}

const std::string panelPlugin = VANTREL_PANEL_PLUGIN;

TEST(HostEditor, TheSnapshotIsTheEditorsPictureWithoutADisplay)
{
    TestFolder folder;
    const HostRun run = runHostProgram({"--plugin", panelPlugin, "--snapshot", "panel.png", "--idle-ticks", "3"},
                                       folder.str(), {"DISPLAY=:nowhere"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(mentions(run.out, "wrote the editor's picture to panel.png after 3 idle ticks")) << run.out;
    const Picture picture = readPng(folder.str() + "/panel.png");
    ASSERT_EQ(picture.width, 120);
    ASSERT_EQ(picture.height, 80);
    EXPECT_EQ(at(picture, 5, 70), 0x0000FFu);  // the root
    EXPECT_EQ(at(picture, 20, 20), 0x00FF00u); // the control bound to Threshold
    EXPECT_EQ(at(picture, 70, 20), 0xFF0000u); // the unbound one

    // The editor options make no sense together or with an output file.
    struct Case
    {
        std::vector<std::string> arguments;
        int status;
        std::string says;
    } cases[] = {
        {{"--editor", "--snapshot", "both.png"}, 2, "one at a time"},
        {{"--editor", "in.wav", "out.wav"}, 2, "renders into no file"},
        {{"--idle-ticks", "-1", "--snapshot", "x.png"}, 2, "--idle-ticks"},
    };
    for (const Case& c : cases)
    {
        const HostRun bad = runHostProgram(c.arguments, folder.str());
        EXPECT_EQ(bad.status, c.status) << c.says << ": " << bad.err;
        EXPECT_TRUE(mentions(bad.err, c.says)) << bad.err;
    }
    EXPECT_FALSE(std::ifstream(folder.str() + "/both.png").good());
}

// Two colours (0xRRGGBB) alike within the rounding of drawing an image.
bool alike(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 2)
            return false;
    return true;
}

TEST(HostEditor, TheProductsSnapshotShowsItsPanel)
{
    TestFolder folder;
    const HostRun run = runHostProgram({"--snapshot", "product.png"}, folder.str(), {"DISPLAY=:nowhere"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture picture = readPng(folder.str() + "/product.png");
    const Picture panel = readPng(VANTREL_PANEL_IMAGE);
    ASSERT_EQ(panel.width, 640);
    ASSERT_EQ(picture.width, panel.width);
    ASSERT_EQ(picture.height, panel.height);
    // The panel where no control lies: the title, the space between the knobs and the meters.
    for (const auto& [x, y] : {std::pair{60, 16}, std::pair{300, 150}, std::pair{480, 200}, std::pair{630, 230}})
        EXPECT_TRUE(alike(at(picture, x, y), at(panel, x, y))) << x << "," << y;
    // Each knob's cap over the panel's plain face, and the meters' unlit segments in their wells.
    for (int knob = 0; knob < 6; ++knob)
    {
        const int x = 24 + knob * 78 + 28;
        EXPECT_FALSE(alike(at(picture, x, 92), at(panel, x, 92))) << "knob " << knob;
    }
    for (const int x : {513, 523, 579, 589})
        EXPECT_FALSE(alike(at(picture, x, 120), at(panel, x, 120))) << "meter at " << x;
    // The overload lamp, dark.
    const uint32_t lamp = at(picture, 584, 47);
    EXPECT_GT(lamp >> 16 & 0xFF, lamp & 0xFF);
    EXPECT_LT(lamp >> 16 & 0xFF, 0x80u);
}

TEST(HostEditor, TheEditorWindowShowsThePictureTakesMessagesInOrderAndClosesCleanly)
{
    const VirtualDisplay display;
    if (display.name().empty())
        GTEST_SKIP() << display.failure();
    TestFolder folder;
    ASSERT_EQ(runHostProgram({"--plugin", panelPlugin, "--snapshot", "panel.png"}, folder.str()).status, 0);
    const Picture picture = readPng(folder.str() + "/panel.png");
    ASSERT_EQ(picture.width, 120);

    Display* x = XOpenDisplay(display.name().c_str());
    ASSERT_NE(x, nullptr);
    enum class Ending
    {
        closeButton,
        interrupt,
    };
    for (Ending ending : {Ending::closeButton, Ending::interrupt})
    {
        SCOPED_TRACE(ending == Ending::closeButton ? "close button" : "Ctrl-C");
        RunningHost host({"--plugin", panelPlugin, "--editor", "--block", "256"}, {"DISPLAY=" + display.name()});
        ASSERT_TRUE(host.waitFor([&] { return mentions(host.out, "editor window 0x") && mentions(host.out, "\n"); }, 30))
            << host.out << host.err;
        const size_t at0x = host.out.find("0x");
        const auto window = ::Window(std::stoul(host.out.substr(at0x + 2), nullptr, 16));

        // The editor's window is the one child of the host's.
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        ASSERT_TRUE(host.waitFor([&] {
            XQueryTree(x, window, &root, &parent, &children, &count);
            XFree(children);
            return count == 1;
        }, 10));

        // What the window shows once the editor painted is the picture, pixel for pixel.
        Picture shown;
        EXPECT_TRUE(host.waitFor([&] { return (shown = screenshot(x, window, 120, 80)) == picture; }, 10));
        EXPECT_EQ(shown, picture);

        // Every posted message reaches the editor's radio, in the order posted.
        ASSERT_TRUE(host.waitFor([&] { return mentions(host.err, "message 100\n"); }, 30)) << host.err;
        const std::vector<int> ids = messageIds(host.err);
        ASSERT_FALSE(ids.empty());
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()) && std::adjacent_find(ids.begin(), ids.end()) == ids.end());
        EXPECT_EQ(ids.back(), 100);

        if (ending == Ending::closeButton)
        {
            XEvent event = {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
            XSendEvent(x, window, False, NoEventMask, &event);
            XFlush(x);
        }
        else
        {
            host.signal(SIGINT);
        }
        EXPECT_EQ(host.wait(30), 0) << host.err;
        EXPECT_TRUE(mentions(host.out, ending == Ending::closeButton ? "editor closed\n" : "editor closed (interrupted)\n"))
            << host.out;
    }
    XCloseDisplay(x);
}

} // namespace
