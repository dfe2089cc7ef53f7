#pragma once

namespace zevo::platform
{

// The text of resources/fonts.conf, built into the library when the build is configured.
extern const char* const fontsConfiguration;

} // namespace zevo::platform
