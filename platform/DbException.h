// The one exception of the database layer, for code that calls the repository's functions and only
// needs to catch their failures.
#pragma once

#include <stdexcept>
#include <string>

namespace mv::dao
{

// Every failure of the database arrives as this exception.
class DbException : public std::runtime_error
{
public:
    DbException(int code, const std::string& what) : std::runtime_error(what), m_code(code) {}
    int Code() const { return m_code; }

private:
    int m_code;
};

} // namespace mv::dao
