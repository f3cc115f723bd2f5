// Country names of table Country.
#pragma once

#include <cstddef>

namespace repository
{

struct CountryName
{
    const char* german;
    const char* english;
};

constexpr size_t kCountryCount = 235;
extern const CountryName kCountries[kCountryCount];

} // namespace repository
