/*
 * Carries out one run of the host from options that have already been parsed. Files are read and
 * checked first, then the environment is prepared, the plug-in is loaded and an effect type is
 * picked by format and channel count. The one instance made from it receives state, preset and
 * settings in that order, and is then listed, shown in the editor or rendered. Progress goes to
 * the given stream as text, while failures leave as exceptions.
 */
#include "host/HostProgram.h"

#include "host/AudioFile.h"
#include "host/EditorView.h"
#include "host/Figures.h"
#include "host/HostError.h"
#include "host/HostInstance.h"
#include "host/HostSide.h"
#include "host/OutputFile.h"
#include "host/PlugInFile.h"
#include "host/Renderer.h"
#include "host/TestSignal.h"
#include "platform/Folders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <ostream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vantrel::Host
{

using namespace zevo::platform;

namespace
{

// The instance of the listings when no file names the rate and the channels.
constexpr int32_t listingRate = 48000;

// The folder of the running executable, whatever the working directory is; "." when the link
// cannot be read.
std::string programFolder()
{
    char path[4096];
    // readlink writes no terminator, so one byte is kept back for the one added below.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    path[length] = '\0';
    return folderOf(path);
}

// stat follows symbolic links, so a link to a regular file counts as a file.
bool isFile(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Four characters from the highest byte down: 0x41424344 gives 'ABCD'.
std::string codeText(uint32_t code)
{
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char((code >> shift) & 0xFF);
    return text + "'";
}

std::string versionText(uint32_t version)
{
    return std::to_string(version >> 24) + "." + std::to_string((version >> 16) & 0xFF) + "." +
           std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF);
}

std::string stemText(int32_t stem)
{
    return stem == stemFormatStereo ? "stereo" : "mono";
}

std::string configurationText(const HostedEffectType& type)
{
    return stemText(type.getInputStem()) + "/" + stemText(type.getOutputStem());
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    // Tested before opening because a directory can be opened as a stream on Linux and would only
    // fail on reading. The access call tells something that exists but is no file from a missing
    // path.
    if (!isFile(path))
        throw HostError(path + ": " + (access(path.c_str(), F_OK) == 0 ? "not a regular file" : std::strerror(ENOENT)));
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw HostError(path + ": cannot be read");
    // Stream buffer iterators take the bytes unformatted, so whitespace is kept.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// The type of the format whose stems take the channels.
HostedEffectType& chooseType(HostedGroup& group, bool realTime, int32_t channels, bool monoToStereo,
                             const std::string& source)
{
    const EffectFormat format = realTime ? EffectFormat::realTime : EffectFormat::offline;
    const int32_t wantedInput = channels == 1 ? stemFormatMono : stemFormatStereo;
    // Mono to stereo only matters for one channel; a stereo source asks for stereo on both sides
    // either way.
    const int32_t wantedOutput = channels == 1 && !monoToStereo ? stemFormatMono : stemFormatStereo;
    std::vector<std::string> offered;
    for (int32_t i = 0; i < group.getEffectTypeCount(); ++i)
    {
        HostedEffectType* type = group.getEffectType(i);
        if (type->getFormat() != format)
            continue;
        // Only configurations of the wanted format are collected, since the error message offers
        // them as the alternatives.
        offered.push_back(configurationText(*type));
        // The channel count is tested again because every count other than 1 was mapped to stereo
        // above; six channels would otherwise match a stereo type.
        if ((channels == 1 || channels == 2) && type->getInputStem() == wantedInput &&
            type->getOutputStem() == wantedOutput)
            return *type;
    }
    std::string list;
    for (const std::string& name : offered)
        list += (list.empty() ? "" : ", ") + name;
    throw HostError(source + ": " + std::to_string(channels) + (channels == 1 ? " channel" : " channels") +
                    (monoToStereo && channels == 1 ? " to stereo" : "") + " cannot go through " +
                    group.getPluginName() + " (" + (realTime ? "real-time" : "offline") +
                    " configurations: " + (list.empty() ? "none" : list) + ")");
}

void listTypes(HostedGroup& group, std::ostream& out)
{
    out << group.getPluginName() << " " << versionText(group.getVersion()) << " by " << group.getMakerName()
        << " (" << codeText(group.getMakerCode()) << "), " << group.getEffectTypeCount() << " effect types:\n";
    for (int32_t i = 0; i < group.getEffectTypeCount(); ++i)
    {
        HostedEffectType* type = group.getEffectType(i);
        // A width holds for the next item only, so each column sets its own, while std::left stays
        // in force.
        out << "  " << std::left << std::setw(10) << (type->getFormat() == EffectFormat::realTime ? "real-time" : "offline")
            << " " << codeText(type->getTypeCode()) << "  " << std::setw(32) << type->getName() << " "
            << configurationText(*type) << "\n";
    }
}

void listParameters(const HostInstance& instance, std::ostream& out)
{
    out << "parameters:\n";
    // The alignment stays on the stream, so each row switches it to the right for the id and back
    // to the left for the texts.
    for (const ParameterInfo& parameter : instance.getParameters())
        out << "  " << std::right << std::setw(3) << parameter.id << "  " << std::left << std::setw(24)
            << parameter.name << " " << std::setw(16) << parameter.text
            << (parameter.automatable ? "automatable" : "") << "\n";
}

void listPresets(const HostInstance& instance, std::ostream& out)
{
    out << "presets:\n";
    for (const std::string& name : instance.getPrograms())
        out << "  " << name << "\n";
}

// The plug-in file beside the program (a build), else where an installation puts it.
std::string defaultPlugin()
{
    const std::string beside = programFolder() + "/vantrel-limiter.so";
    const std::string installed = programFolder() + "/" + VANTREL_INSTALLED_PLUGIN;
    // The installed file is chosen only when it exists and the one beside the program does not.
    // With neither present the path beside the program is returned, and loading fails on that
    // name.
    return isFile(beside) || !isFile(installed) ? beside : installed;
}

// The installation values the plug-in reads, before it is loaded: as asked, else as the environment
// says, else beside the plug-in file (a build), else where an installation writes them.
void chooseInstallation(const HostOptions& options, const std::string& plugin)
{
    if (!options.machineHive.empty())
    {
        // A file asked for by name must exist, whereas the default places further down are passed
        // over silently.
        if (!isFile(options.machineHive))
            throw HostError(options.machineHive + ": " + std::strerror(ENOENT));
        // The final 1 replaces a value already in the environment, so the option wins over it.
        setenv("ZEVO_MACHINE_HIVE", options.machineHive.c_str(), 1);
        return;
    }
    // A variable that is set, even to nothing, is left as it is.
    if (std::getenv("ZEVO_MACHINE_HIVE"))
        return;
    // The first candidate that exists is used; if none does, the variable stays unset.
    for (const std::string& candidate : {folderOf(plugin) + "/registry.hive", programFolder() + "/" + VANTREL_INSTALLED_HIVE})
        if (isFile(candidate))
        {
            setenv("ZEVO_MACHINE_HIVE", candidate.c_str(), 1);
            return;
        }
}

} // namespace

// Returns 0 on each way out.
int runHost(const HostOptions& options, std::ostream& out)
{
    if (!options.testSignal.empty())
    {
        const AudioData signal = makeTestSignal(options.testRate, options.testSeconds);
        writeAudioFile(options.testSignal, signal, containerForPath(options.testSignal), SampleFormat::int24);
        // The signal is measured against itself because only its input peak is wanted.
        out << "wrote the test signal " << options.testSignal << " (" << signal.seconds() << " s, "
            << signal.sampleRate << " Hz, peak " << decibelsFullScale(measure(signal, signal, 0, 0).inputPeak)
            << ")\n";
        if (options.input.empty() && !options.listTypes && !options.listParameters && !options.listPresets)
            return 0;
    }

    // Everything about the files before the plug-in loads, so a bad input costs nothing.
    AudioData input;
    if (!options.input.empty())
        input = readAudioFile(options.input);
    Container container = input.container;
    // Starts from the requested format or the input's own; without an output file neither this nor
    // the container is used for writing.
    SampleFormat format = options.bits.value_or(input.format);
    if (!options.output.empty())
    {
        container = containerForPath(options.output);
        // Only a format taken over from the input is reduced to 24 bits for FLAC. One asked for
        // with --bits is kept and left to checkOutputFile.
        if (container == Container::flac && !options.bits && (format == SampleFormat::int32 || format == SampleFormat::float32))
            format = SampleFormat::int24;
        // Stereo covers what any configuration writes; the channels are checked with the type.
        checkOutputFile(options.output, container, format, input.sampleRate, 2);
    }
    // Read before the plug-in is loaded, so a wrong path fails early.
    std::vector<uint8_t> state;
    if (!options.loadState.empty())
        state = readBytes(options.loadState);

    const std::string plugin = options.plugin.empty() ? defaultPlugin() : options.plugin;
    // Has to come before the PlugInFile is made, because the plug-in finds its installation values
    // through the environment.
    chooseInstallation(options, plugin);
    // The file gets the services by reference, and the instance is made from a type of the file's
    // group. Locals are destroyed in reverse, so this order of declaration keeps each one alive
    // longer than what depends on it.
    HostSide services(options.blockSize);
    PlugInFile file(plugin, services);
    HostedGroup& group = file.getGroup();
    if (options.listTypes)
        listTypes(group, out);

    const bool showing = options.editor || !options.snapshot.empty();
    // A run that only lists types ends below without making an instance.
    const bool needInstance = !options.input.empty() || options.listParameters || options.listPresets || showing;
    if (!needInstance)
        return 0;
    // The editor is shown over the real-time process, with the demonstration signal when no file plays.
    if (showing && options.input.empty())
        input = makeTestSignal(options.testRate, options.testSeconds);
    // True when only parameters or presets are listed. The instance is then made for stereo at
    // 48000 Hz, as no audio sets the channels or the rate. From here on options.input, not input,
    // tells whether a file was given, since the demonstration signal may have filled the latter.
    const bool noFile = options.input.empty() && !showing;
    const int32_t channels = noFile ? 2 : input.channelCount();
    const int32_t rate = noFile ? listingRate : input.sampleRate;
    // The editor modes take a real-time type even without --realtime.
    HostedEffectType& type = chooseType(group, options.realTime || showing, channels, options.monoToStereo,
                                        options.input.empty() ? (showing ? "the editor" : "the listing") : options.input);
    HostInstance instance(type, rate);

    // State, preset and single settings are applied from the widest to the narrowest; in another
    // order a preset or state could overwrite a value set by name.
    if (!state.empty())
        instance.loadState(state, options.loadState);
    if (!options.preset.empty())
        out << "preset: " << instance.selectProgram(options.preset) << "\n";
    for (const auto& [name, value] : options.settings)
        out << name << " = " << instance.setParameter(name, value) << "\n";
    std::vector<Automation> automation;
    for (const AutomationRequest& request : options.automation)
    {
        // Names and values are resolved before rendering starts, so a bad one ends the run before
        // the output is written. The shown text is not needed here.
        const int32_t id = instance.findParameter(request.name);
        std::string shown;
        const int32_t from = instance.getValueFor(id, request.from, shown);
        const int32_t to = instance.getValueFor(id, request.to, shown);
        automation.push_back({id, from, to});
    }
    // The listings come after the settings so that they show the resulting values.
    if (options.listPresets)
        listPresets(instance, out);
    if (options.listParameters)
        listParameters(instance, out);
    if (!options.snapshot.empty())
    {
        writeBytes(options.snapshot, snapshotEditor(instance, options.idleTicks));
        out << "wrote the editor's picture to " << options.snapshot << " after " << options.idleTicks << " idle ticks\n";
        return 0;
    }
    if (options.editor)
    {
        showEditor(instance, input, group.getPluginName(), options.blockSize, out);
        return 0;
    }
    // Listings without a file are finished here.
    if (options.input.empty())
        return 0;

    // With an input but neither output nor state to save, only a listing was asked for and nothing
    // is rendered.
    if (!options.output.empty() || !options.saveState.empty())
    {
        out << group.getPluginName() << " (" << configurationText(type) << "), "
            << (options.realTime ? "real-time" : "offline") << ", " << input.sampleRate << " Hz, "
            << std::fixed << std::setprecision(2) << input.seconds() << " s\n";
        // Takes the fixed notation off the caller's stream again, so that it does not carry over
        // to later numbers.
        out.unsetf(std::ios::floatfield);
        // The idle callback set below refers to the instance, which outlives these settings.
        RenderSettings settings;
        settings.realTime = options.realTime;
        settings.blockSize = options.blockSize;
        settings.paced = options.paced;
        settings.automation = automation;
        settings.progress = options.progress;
        // The host's idle: where a shown plug-in window would be kept alive.
        settings.idleTick = [&instance] { instance.getProcess().idle(0); };
        const RenderOutcome outcome = render(instance, input, settings);
        // When only the state is wanted, the rendered audio is not written but still gives the
        // figures.
        if (!options.output.empty())
        {
            writeAudioFile(options.output, outcome.output, container, format);
        }
        out << describe(measure(input, outcome.output, outcome.latency, outcome.seconds));
        if (!options.output.empty())
            out << "wrote " << options.output << " (" << containerName(container) << ", " << formatName(format)
                << ")\n";
    }
    // Saved after the render, so the state includes where automation left the parameters.
    if (!options.saveState.empty())
    {
        // The state is fetched before writeBytes is entered, so a plug-in without state throws
        // before anything is written.
        writeBytes(options.saveState, instance.saveState());
        out << "saved the state to " << options.saveState << "\n";
    }
    return 0;
}

} // namespace Vantrel::Host
