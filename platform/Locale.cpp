// Locale of the C runtime and locale-independent number texts.
#include "platform/Locale.h"

#include "platform/LogFile.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace mv
{

namespace
{

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// The calling thread formats and reads in the C locale for the life of the object.
class InCLocale
{
public:
    InCLocale() : m_old(CLocale() ? uselocale(CLocale()) : locale_t(0)) {}
    ~InCLocale()
    {
        if (m_old)
            uselocale(m_old);
    }

private:
    locale_t m_old;
};

} // namespace

std::string SetProgramLocale(int language)
{
    const char* wanted = language == 1 ? "de_DE.UTF-8" : "en_US.UTF-8";
    if (const char* set = std::setlocale(LC_ALL, wanted))
        return set;
    std::setlocale(LC_ALL, "C");
    AppLog(0,
           std::string("locale ") + wanted + " is not installed; numbers, dates and texts use the C locale");
    return "C";
}

std::string FormatC(const char* format, ...)
{
    InCLocale c;
    va_list args;
    va_start(args, format);
    char small[128];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string out;
    if (n < 0)
        out.clear();
    else if (size_t(n) < sizeof small)
        out.assign(small, size_t(n));
    else
    {
        std::vector<char> big(size_t(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, args);
        out.assign(big.data(), size_t(n));
    }
    va_end(args);
    return out;
}

double StrtodC(const char* text, char** end)
{
    InCLocale c;
    return std::strtod(text, end);
}

} // namespace mv
