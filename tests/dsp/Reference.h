// Reference values computed outside the project with SciPy (filter_reference.py), and the shared input.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace dsptest
{

// The pseudo-random input the script also generates: x = (1103515245 x + 12345) mod 2^31, x / 2^30 - 1.
std::vector<double> Lcg(int count, unsigned seed = 1);

// Runs the reference script once per test binary; an empty map (and a test failure) when it cannot run.
const std::map<std::string, std::vector<double>>& Reference();

// The values of "<kind> <name>", failing the calling test when the script did not print them.
const std::vector<double>& Values(const std::string& key);

// Largest |a - b| over both sequences relative to the largest |b| (at least 1).
double RelativeError(const std::vector<double>& a, const std::vector<double>& b);

} // namespace dsptest
