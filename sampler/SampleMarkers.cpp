// A sample's marker file: the words "Pos=<frame>" of a text file beside the sample.

#include "sampler/Sample.h"

#include "foundation/File.h"
#include "sampler/RegularFile.h"

#include <algorithm>
#include <charconv>
#include <fstream>

namespace zevo
{

namespace
{

constexpr std::string_view positionWord = "Pos=";

// The frame of a "Pos=" word, held to [0, last]; nothing for other words and unreadable numbers.
std::optional<int32_t> markerPosition(const std::string& word, int32_t last)
{
    if (word.compare(0, positionWord.size(), positionWord) != 0)
        return std::nullopt;
    int64_t position = 0;
    const char* begin = word.data() + positionWord.size();
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(begin, end, position);
    if (error != std::errc() || stop == begin)
        return std::nullopt;
    return static_cast<int32_t>(std::clamp<int64_t>(position, 0, std::max(last, 0)));
}

} // namespace

void Sample::loadMarkers(const File& file)
{
    File markers(file);
    markers.setExtension("mrk");
    std::ifstream in;
    if (!openRegularFile(in, markers))
    {
        regions_.assign(1, SampleRegion(0, end_ - 1));
        return;
    }

    regions_.clear();
    std::optional<int32_t> previous;
    for (std::string word; in >> word;)
    {
        const std::optional<int32_t> position = markerPosition(word, end_);
        if (!position)
            continue;
        if (previous)
            regions_.emplace_back(*previous, *position - 1);
        previous = position;
    }
    if (previous)
        regions_.emplace_back(*previous, end_ - 1);
    if (!regions_.empty())
    {
        loopStart_ = regions_.front().start;
        loopEnd_ = regions_.back().end;
    }
}

} // namespace zevo
