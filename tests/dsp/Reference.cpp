// Runs the SciPy reference script and parses its lines.
#include "Reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

namespace dsptest
{

// Generates the input shared with the reference script and supplies the expected values. The first
// lookup through Values makes Reference run the script over a pipe and keep the parsed table for
// the rest of the process. A failed run is kept too, as an empty table, so it is not retried and
// each later lookup fails its test.
std::vector<double> Lcg(int count, unsigned seed)
{
    std::vector<double> out(count);
    unsigned long long x = seed;
    for (double& v : out)
    {
        // Both factors are below 2^31, so the product fits in 64 bits. Seed 1 gives x = 1103527590
        // and a first value of about 0.0277.
        x = (1103515245ULL * x + 12345ULL) % (1ULL << 31);
        v = static_cast<double>(x) / static_cast<double>(1ULL << 30) - 1.0;
    }
    return out;
}

namespace
{
std::map<std::string, std::vector<double>> RunScript()
{
    std::map<std::string, std::vector<double>> table;
    const std::string command = std::string("'") + MV_PYTHON3 + "' '" + MV_DSP_REFERENCE_SCRIPT + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return table;
    std::string text;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        text.append(buffer, got);
    // release() gives up ownership so that the pipe is closed once and the exit status can be
    // read. A nonzero status discards even complete lines.
    if (pclose(pipe.release()) != 0)
        return {};

    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string kind, name;
        fields >> kind >> name;
        std::vector<double> values;
        double v;
        while (fields >> v)
            values.push_back(v);
        // A repeated key keeps the values of its last line.
        table[kind + " " + name] = std::move(values);
    }
    return table;
}
} // namespace

const std::map<std::string, std::vector<double>>& Reference()
{
    static const std::map<std::string, std::vector<double>> table = RunScript();
    return table;
}

const std::vector<double>& Values(const std::string& key)
{
    // Static because callers receive a reference, which must outlive this call.
    static const std::vector<double> none;
    const auto& table = Reference();
    if (table.empty())
    {
        ADD_FAILURE() << "the SciPy reference script did not run: " << MV_PYTHON3 << " "
                      << MV_DSP_REFERENCE_SCRIPT;
        return none;
    }
    auto it = table.find(key);
    if (it == table.end())
    {
        ADD_FAILURE() << "no reference values for " << key;
        return none;
    }
    return it->second;
}

double RelativeError(const std::vector<double>& a, const std::vector<double>& b)
{
    // Infinity fails any upper bound a test sets.
    if (a.size() != b.size())
        return INFINITY;
    // Starting at 1 avoids dividing by zero for an all-zero reference and makes the error absolute
    // for small values.
    double scale = 1.0;
    for (double v : b)
        scale = std::max(scale, std::fabs(v));
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst / scale;
}

} // namespace dsptest
