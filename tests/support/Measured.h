#pragma once

// Figures a test measures (a time, a memory peak), for the record: in the test's XML report
// and on its output. Figures are reported, never asserted against a time. And what tests ask
// of other processes (a helper's memory, whether it is gone).

#include <gtest/gtest.h>

#include <iostream>
#include <string>

inline void measured(const std::string& name, const std::string& value)
{
    ::testing::Test::RecordProperty(name, value);
    std::cout << "[ measured ] " << name << " = " << value << std::endl;
}

// This process's resident memory now and at its peak ("VmRSS" / "VmHWM"), in megabytes;
// any process's with `pid`.
double residentMegabytes(const char* field = "VmRSS:", long long pid = 0);

// Gone, or a zombie that nobody reaps in a container without an init process.
bool processGone(long long pid);

// The peaks of a process, sampled while it lives (a child's rusage would count what it shared
// with the test before it started its own program).
struct ProcessPeaks {
    double residentMegabytes { 0 };
    double addressSpaceMegabytes { 0 };
    void sample(long long pid);
};
