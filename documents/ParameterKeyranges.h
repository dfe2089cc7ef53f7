#pragma once

#include "documents/ParameterArray.h"

#include <cstdint>
#include <string>

namespace zevo
{

// A list of key ranges (low and high key numbers) that keeps an edited range off the others: after
// setAt the range is pushed off every range it overlaps at its top or bottom, shrinking toward its own
// other end (a range lying inside another stays), and the list is ordered by low bound again. Adding
// and reading work as for any array of ranges.
class ParameterKeyranges : public ParameterArray<Range<int16_t>>
{
public:
    // An empty name and label.
    explicit ParameterKeyranges(Radio* parent);
    ParameterKeyranges(Radio* parent, std::string name, std::string label);
    ParameterKeyranges(const ParameterKeyranges& other) = default;
    ParameterKeyranges& operator=(const ParameterKeyranges&) = delete;
    ~ParameterKeyranges() override;

    // The array's setAt (which transmits the index), then the clipping of that range and the ordering.
    void setAt(uint32_t index, const Range<int16_t>& value, int32_t origin) override;

private:
    void clip(uint32_t index);
    void sortByLow();
};

} // namespace zevo
