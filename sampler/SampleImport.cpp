// Bringing one sample file in.

#include "foundation/File.h"
#include "foundation/Logger.h"
#include "foundation/StringUtilities.h"
#include "foundation/System.h"
#include "sampler/SampleWav.h"

#include <exception>

namespace zevo
{

SharedObjectPtr<Sample> Sample::import(Radio* owner, const File& file, bool withData)
{
    if (!file.exists())
        return {};
    Logger* logger = getLogger();
    try
    {
        SampleWav* const sample = new SampleWav(owner);
        // Holds the sample through every exit, so a failed load or an exception releases it.
        SharedObjectPtr<Sample> held(sample);
        if (!sample)
            return {};
        const Error result = sample->load(file, withData);
        if (result.isSuccess())
        {
            if (withData)
            {
                // Edits go before markers: reverse mirrors the end and the loop, while loadMarkers
                // measures against the end and sets the loop from file positions, which must not
                // be mirrored afterwards.
                sample->reapplyEdits();
                sample->loadMarkers(file);
            }
            sample->setTempo(120.0);
            return held;
        }
        // A refused file gives null without a dialog, and a log line only when its extension is
        // not "wav". Other errors are both logged and shown.
        if (result.getCode() == "EIFL")
        {
            // The filter offers formats that only the WAV reader's refusal tells apart from broken files.
            if (logger && toLower(file.extension()) != "wav")
                logger->log(3, "unsupported sample format: %s", file.path().c_str());
            return {};
        }
        if (logger)
            logger->logError(3, result);
        System::showError(result.getMessage());
    }
    catch (const std::exception& exception)
    {
        if (logger)
            logger->logText(3, std::string("caught exception: ") + exception.what());
    }
    return {};
}

} // namespace zevo
