/*
 * Draws a one-line bar over itself on standard error: update redraws only when the whole percent
 * changes, and finish blanks the line if a bar was drawn.
 */
#include "host/ProgressBar.h"

#include <algorithm>

#include <unistd.h>

namespace Vantrel::Host
{

namespace
{

constexpr int width = 40;
constexpr double delay = 1.0;

} // namespace

ProgressBar::ProgressBar(bool wanted) : enabled_(wanted && isatty(STDERR_FILENO)) {}

void ProgressBar::update(double fraction, double elapsed)
{
    if (!enabled_ || elapsed < delay)
        return;
    const int percent = int(std::clamp(fraction, 0.0, 1.0) * 100.0);
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    shown_ = true;
    // Integer division rounds down: 37 percent fills 37 * 40 / 100 = 14 cells.
    const int filled = percent * width / 100;
    char bar[width + 1];
    for (int i = 0; i < width; ++i)
        bar[i] = i < filled ? '#' : '-';
    bar[width] = '\0';
    std::fprintf(stderr, "\r[%s] %3d%%", bar, percent);
    std::fflush(stderr);
}

void ProgressBar::finish()
{
    if (!shown_)
        return;
    // The bar takes 47 columns, so 48 spaces cover it.
    std::fprintf(stderr, "\r%*s\r", width + 8, "");
    std::fflush(stderr);
    shown_ = false;
}

} // namespace Vantrel::Host
