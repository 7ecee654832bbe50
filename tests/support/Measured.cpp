/*
 * Reads process figures from /proc: memory fields from status and the run state from stat;
 * ProcessPeaks keeps the largest values across samples.
 */
#include "tests/support/Measured.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>

double residentMegabytes(const char* field, long long pid)
{
    std::ifstream status(pid ? "/proc/" + std::to_string(pid) + "/status" : std::string("/proc/self/status"));
    const std::string label(field);
    for (std::string line; std::getline(status, line);) {
        // "VmHWM:  204800 kB" gives 204800 / 1024 = 200 MB; a missing field or file gives 0.
        if (line.rfind(label, 0) == 0)
            return std::stod(line.substr(label.size())) / 1024.0;
    }
    return 0;
}

bool processGone(long long pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return true;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last ')' is used, since the command name in parentheses may contain one.
    const size_t end = status.rfind(')');
    return end != std::string::npos && end + 2 < status.size() && status[end + 2] == 'Z';
}

void ProcessPeaks::sample(long long pid)
{
    if (pid <= 0)
        return;
    residentMegabytes = std::max(residentMegabytes, ::residentMegabytes("VmHWM:", pid));
    addressSpaceMegabytes = std::max(addressSpaceMegabytes, ::residentMegabytes("VmPeak:", pid));
}
