#pragma once

#include <cstdio>

namespace Vantrel::Host
{

// A bar on standard error for work that lasts more than a second, drawn only when standard error is a
// terminal; finish() clears it.
class ProgressBar
{
public:
    explicit ProgressBar(bool wanted);
    // fraction 0 to 1; elapsed in seconds.
    void update(double fraction, double elapsed);
    void finish();

private:
    bool enabled_;
    bool shown_ = false;
    int lastPercent_ = -1;
};

} // namespace Vantrel::Host
