#pragma once
// The process's resident memory, as the kernel counts it.
#include <fstream>
#include <string>

namespace benchmemory {

inline double residentKB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6));
    return 0;
}

} // namespace benchmemory
