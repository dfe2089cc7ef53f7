#pragma once

namespace zevo
{

class Parameter;

// Converts between a parameter's display value and its normalised value for the display scaling
// "feedback", through a curve that someone else owns (the product's engine implements it for its
// parameters). Neither operation changes any state.
template <class T>
class ValueFeedback
{
public:
    virtual ~ValueFeedback() = default;

    virtual float toNormalized(const Parameter* parameter, const T* displayValue) = 0;
    virtual T fromNormalized(const Parameter* parameter, const float* normalized) = 0;
};

} // namespace zevo
