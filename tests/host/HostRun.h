#pragma once

#include <string>
#include <vector>

namespace zevo::test
{

// One run of the stand-in host program: its exit status and what it wrote.
struct HostRun
{
    int status = -1;
    std::string out;
    std::string err;
};

// Runs vantrel-host with the arguments and the environment's additions ("NAME=value"), in the folder.
HostRun runHostProgram(const std::vector<std::string>& arguments, const std::string& folder,
                       const std::vector<std::string>& environment = {});

// A file's samples, one vector per channel, through libsndfile; empty when it does not read.
struct SoundFileData
{
    int rate = 0;
    int format = 0;
    std::vector<std::vector<float>> channels;
};
SoundFileData readSoundFile(const std::string& path);

} // namespace zevo::test
