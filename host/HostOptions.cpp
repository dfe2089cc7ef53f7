/*
 * Reads the command line in one pass from left to right into a HostOptions, then checks that the
 * options fit together. Arguments that are not options are collected as files and become input and
 * output after the pass. A later option replaces an earlier one of the same name, except for the
 * parameter settings and automations, which are appended in order. Whatever cannot be read leaves
 * as a UsageError, before any file or plug-in is touched; parameter names and values stay as text,
 * since only the plug-in can interpret them.
 */
#include "host/HostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Vantrel::Host
{

namespace
{

// Reads a decimal number that must fill the whole text and lie from low to high, both included.
int32_t wholeNumber(const std::string& option, const std::string& text, int32_t low, int32_t high)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for this one.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test because strtol gives 0 with end on the terminator. "512x"
    // stops at the x and is refused. The range is tested on the long, so the cast below cannot
    // lose anything.
    if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high)
        throw UsageError(option + ": '" + text + "' is not a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high));
    return int32_t(value);
}

double positiveNumber(const std::string& option, const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The finite test is needed for "nan", for which both comparisons are false.
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value <= 0.0 || value > 3600.0)
        throw UsageError(option + ": '" + text + "' is not a number of seconds above 0 and up to 3600");
    return value;
}

std::pair<std::string, std::string> assignment(const std::string& option, const std::string& text)
{
    // Splits at the first "=", so the value may contain more of them: "Threshold=-6" gives
    // "Threshold" and "-6". An empty name is refused, an empty value is passed on.
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0)
        throw UsageError(option + ": '" + text + "' is not NAME=VALUE");
    return {text.substr(0, equals), text.substr(equals + 1)};
}

} // namespace

HostOptions parseOptions(int argc, const char* const* argv)
{
    HostOptions options;
    std::vector<std::string> files;
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i)
    {
        std::string argument = argv[i];
        // An empty argument and a lone "-" count as files, not as options.
        if (argument.size() < 2 || argument[0] != '-' || argument == "-")
        {
            files.push_back(argument);
            continue;
        }
        if (argument == "--")
        {
            // After "--" the rest are files even when they start with a dash. The first ++i steps
            // over the "--" itself.
            for (++i; i < argc; ++i)
                files.emplace_back(argv[i]);
            break;
        }
        std::string name = argument;
        std::string value;
        bool inlineValue = false;
        // Only long options are split, at the first "=": "--set=Threshold=-6" becomes "--set" with
        // the value "Threshold=-6". A short option with "=" keeps its whole text as the name and
        // ends as unknown.
        if (const size_t equals = argument.find('='); equals != std::string::npos && argument.rfind("--", 0) == 0)
        {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
            inlineValue = true;
        }
        // Gives the inline value, or else moves the loop's own i on to the next argument, so it
        // may be called once per option at most. The next argument is taken as it is, even with a
        // leading dash, which lets negative numbers through.
        auto take = [&]() -> std::string {
            if (inlineValue)
                return value;
            if (i + 1 >= argc)
                throw UsageError(name + " needs a value");
            return argv[++i];
        };
        // Refuses an inline value such as "--paced=1", so it is not silently ignored.
        auto flag = [&](bool& target) {
            if (inlineValue)
                throw UsageError(name + " takes no value");
            target = true;
        };

        if (name == "-h" || name == "--help")
            flag(options.help);
        else if (name == "--plugin")
            options.plugin = take();
        else if (name == "--machine-hive")
            options.machineHive = take();
        else if (name == "--list-types")
            flag(options.listTypes);
        else if (name == "--list-parameters")
            flag(options.listParameters);
        else if (name == "--list-presets")
            flag(options.listPresets);
        else if (name == "--realtime")
            flag(options.realTime);
        else if (name == "--offline")
        {
            // flag can only set a target to true, so a throwaway target is used for its check on
            // inline values and the real field is cleared by hand. Whichever of --realtime and
            // --offline comes last decides.
            bool offline = false;
            flag(offline);
            options.realTime = false;
        }
        else if (name == "--paced")
            flag(options.paced);
        else if (name == "--block")
            options.blockSize = wholeNumber(name, take(), 1, 1 << 16);
        else if (name == "--mono-to-stereo")
            flag(options.monoToStereo);
        else if (name == "--set")
            options.settings.push_back(assignment(name, take()));
        else if (name == "--preset")
            options.preset = take();
        else if (name == "--automate")
        {
            const auto [parameter, range] = assignment(name, take());
            // The search starts at the second character so that FROM is never empty: "-6:0" has
            // its colon at 2 and gives "-6" and "0", while ":0" finds none and is refused. The
            // test below also refuses an empty TO.
            const size_t colon = range.find(':', range.empty() ? 0 : 1);
            if (colon == std::string::npos || colon + 1 >= range.size())
                throw UsageError(name + ": '" + range + "' is not FROM:TO");
            options.automation.push_back({parameter, range.substr(0, colon), range.substr(colon + 1)});
        }
        else if (name == "--save-state")
            options.saveState = take();
        else if (name == "--load-state")
            options.loadState = take();
        else if (name == "--bits")
        {
            // The accepted words are checked here, so parseSampleFormat sees only these four.
            // Without the option bits stays unset, which is how the program knows to follow the
            // input's format.
            const std::string text = take();
            if (text != "16" && text != "24" && text != "32" && text != "float")
                throw UsageError("--bits: '" + text + "' is not 16, 24, 32 or float");
            options.bits = parseSampleFormat(text);
        }
        else if (name == "--no-progress")
        {
            // The same throwaway target as for --offline, since progress is on by default and this
            // option turns it off.
            bool off = false;
            flag(off);
            options.progress = false;
        }
        else if (name == "--test-signal")
            options.testSignal = take();
        else if (name == "--seconds")
            options.testSeconds = positiveNumber(name, take());
        else if (name == "--rate")
            options.testRate = wholeNumber(name, take(), 8000, 384000);
        else if (name == "--editor")
            flag(options.editor);
        else if (name == "--snapshot")
            options.snapshot = take();
        else if (name == "--idle-ticks")
            options.idleTicks = wholeNumber(name, take(), 0, 100000);
        else
            throw UsageError("unknown option " + name + " (see --help)");
    }
    // Help skips the checks on files and combinations, so it works without an input. The whole
    // line has been read by then, so an unknown option next to it is still an error.
    if (options.help)
        return options;
    // The message names the third file, the first one with no role.
    if (files.size() > 2)
        throw UsageError("too many files: " + files[2] + " (give INPUT and OUTPUT)");
    if (!files.empty())
        options.input = files[0];
    if (files.size() > 1)
        options.output = files[1];
    // The three listings and the two editor modes can do without files, so the checks below make
    // exceptions for them.
    const bool listing = options.listTypes || options.listParameters || options.listPresets;
    const bool showing = options.editor || !options.snapshot.empty();
    if (options.editor && !options.snapshot.empty())
        throw UsageError("--editor and --snapshot: one at a time");
    // The editor modes take an input to play but produce no audio file, so a second file is
    // refused rather than ignored.
    if (showing && !options.output.empty())
        throw UsageError("the editor renders into no file: " + options.output);
    // A test signal needs no input either, as it is generated.
    if (options.input.empty() && options.testSignal.empty() && !listing && !showing)
        throw UsageError("no input file (see --help)");
    // An input alone is enough for a listing, an editor mode or --save-state, which renders only
    // to reach the state afterwards. A test signal is no such exception: once an input is given
    // with it, an output is needed too.
    if (!options.input.empty() && options.output.empty() && !listing && options.saveState.empty() && !showing)
        throw UsageError("no output file for " + options.input + " (see --help)");
    return options;
}

// The defaults named in the text (512 samples, 8 seconds, 48000 Hz, 10 idle ticks) are written out
// by hand and must be changed together with the initial values in HostOptions.
std::string helpText()
{
    // The text begins right after the opening parenthesis so that no blank line is printed first.
    // A closing parenthesis directly followed by a double quote would end the literal early.
    return R"(Usage: vantrel-host [options] INPUT OUTPUT
       vantrel-host --test-signal FILE [--seconds S] [--rate HZ]
       vantrel-host --list-types | --list-parameters | --list-presets [INPUT]
       vantrel-host --editor [INPUT]
       vantrel-host --snapshot FILE [--idle-ticks N] [INPUT]

Renders an audio file through the Vantrel Limiter plug-in, as a host does: the plug-in is loaded from its
shared library, an instance is made at the file's sample rate, and the file goes through the offline
process (the default) or the real-time process. WAV, AIFF and FLAC files of 16, 24 or 32-bit integer or
32-bit float samples are read and written; mono and stereo files are taken. The output is aligned with
the input: the plug-in's latency is not in it.

Rendering:
  --offline              the offline process, in blocks of at most 512 samples (the default)
  --realtime             the real-time process on an audio thread, in fixed blocks
  --paced                real time at the speed of the clock rather than as fast as it goes
  --block N              samples per block (default 512; offline at most 512)
  --mono-to-stereo       a mono file through the mono-to-stereo configuration
  --bits 16|24|32|float  the output's samples (default: as the input's; 24 for FLAC from 32-bit input)

Parameters and state:
  --set NAME=VALUE       a parameter, in its own unit as its text shows it (e.g. --set Threshold=-6);
                         repeatable, applied in order after --load-state and --preset
  --preset NAME          a factory preset, by name
  --automate NAME=FROM:TO  moves a parameter from one value to another over the render, from the
                         host's main thread while the plug-in renders on its own
  --load-state FILE      restores a state saved with --save-state before anything else is set
  --save-state FILE      saves the plug-in's state after the render
  --list-types           lists the plug-in's effect types
  --list-parameters      lists the parameters with their values (after the settings above)
  --list-presets         lists the factory presets

The editor:
  --editor               opens the plug-in's editor in a window on the display ($DISPLAY) while the
                         real-time process renders INPUT (else the demonstration signal) looped, at
                         the speed of the clock, into no file; close the window or press Ctrl-C to end
  --snapshot FILE        writes the editor's picture as a PNG file, without a display, after the idle
                         ticks (the settings above apply first)
  --idle-ticks N         the host's idle calls before the snapshot (default 10)

Other:
  --test-signal FILE     writes the demonstration signal (a drum loop over a sustained tone, stereo,
                         24-bit WAV); with INPUT and OUTPUT given as well, they are rendered after it
  --seconds S            its length (default 8)
  --rate HZ              its sample rate (default 48000)
  --plugin PATH          the plug-in file (default: vantrel-limiter.so beside this program, else where
                         an installation puts it)
  --machine-hive FILE    the installation values the plug-in reads (default: $ZEVO_MACHINE_HIVE, else
                         registry.hive beside the plug-in file, else the installation's)
  --no-progress          no progress bar (it is drawn on a terminal for renders over a second)
  -h, --help             this text

Printed after a render: the latency in samples and ms, the input and output peaks in dBFS, the largest
gain reduction (output peaks against input peaks over 10 ms windows), the time taken and the speed
against real time. A bad input gives one line on standard error and exit status 1; a bad command line
status 2.
)";
}

} // namespace Vantrel::Host
