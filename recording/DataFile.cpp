// The table of named columns and its delimited text form.
#include "recording/DataFile.h"

#include "platform/Locale.h"

#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <stdexcept>

namespace
{

// Failure texts that Fail() stores in m_lastError, where GetLastError() finds them. Index failures
// caught from at() store the exception's own text instead, so callers should not compare the last
// error against this list alone.
const char* const kErr0000 = "ERROR 0000: UNKNOWN ERROR";
const char* const kErr0001 = "ERROR 0001: An unknown error occurred in GetString()!";
const char* const kErr0002 = "ERROR 0002: An unknown error occurred in GetData()!";
const char* const kErr0003 =
    "ERROR 0003: GetString() was called while the dwReadFlags was not READ_AS_STRING.";
const char* const kErr0004 =
    "ERROR 0004: GetData() was called while the dwReadFlags was not RF_READ_AS_DOUBLE.";
const char* const kErr0005 = "ERROR 0005: Variable name not found!";
const char* const kErr0006 = "ERROR 0006: Filename name not found!";
const char* const kErr0007 = "ERROR 0007: File not found!";
const char* const kErr0008 =
    "ERROR 0008: The Number of Headers is different than the Number of Data Columns!";

constexpr size_t kMaxField = 1023;

// Fields of the line at the stream's position: one more than its delimiters. A line ends at a line
// feed, at the end of the stream or at a byte with the high bit set.
int CountFields(std::istream& in, char delim)
{
    // "a;b;c" holds two delimiters and gives 3; an empty line gives 1, the same as a line with a
    // single field. The byte that ends the count is consumed, so after a line feed the next call
    // starts on the following line.
    int fields = 1;
    for (;;)
    {
        int c = in.get();
        if (c == std::char_traits<char>::eof() || c == '\n' || (c & 0x80) != 0)
            return fields;
        if (c == delim)
            ++fields;
    }
}

// Consumes the line feed too. Running into the end of the stream leaves its eof and fail bits set,
// which ReadStream clears before it rewinds.
void SkipLine(std::istream& in)
{
    for (int c = in.get(); c != std::char_traits<char>::eof() && c != '\n'; c = in.get())
    {
    }
}

// Text up to the terminator (consumed), cut to kMaxField characters; false when nothing was
// there to read because the stream had ended.
bool ReadField(std::istream& in, char term, std::string& out)
{
    out.clear();
    // Tells an empty field from the end of the stream: in "1;;2" the middle call returns true with
    // an empty text, while a call made at the end returns false. A last field without a terminator
    // still counts.
    bool any = false;
    for (;;)
    {
        int c = in.get();
        if (c == std::char_traits<char>::eof())
            return any;
        any = true;
        if (c == term)
            return true;
        // Characters past the limit are still consumed, so the next call starts at the right
        // field: of 1030 characters 1023 are kept and 7 dropped.
        if (out.size() < kMaxField)
            out.push_back(static_cast<char>(c));
    }
}

// Takes the number columns as well as the text columns. Columns may differ in length, and a table
// without columns gives 0.
size_t Longest(const auto& columns)
{
    size_t n = 0;
    for (const auto& c : columns)
        n = std::max(n, c.size());
    return n;
}

} // namespace

// The corners may come in either order: variables 5 to 2 and samples 9 to 1 become 2 to 5 and 1 to
// 9. Nothing is checked against the table here; the users of a selection clamp it. The table is
// not owned and must outlive the selection.
CDataFileSelection::CDataFileSelection(int firstVariable, int firstSample, int lastVariable, int lastSample,
                                       CDataFile* table)
    : m_firstVariable(std::min(firstVariable, lastVariable)),
      m_firstSample(std::min(firstSample, lastSample)), m_lastVariable(std::max(firstVariable, lastVariable)),
      m_lastSample(std::max(firstSample, lastSample)), m_table(table)
{
}

CDataFile::CDataFile() = default;

CDataFile::CDataFile(int flags) : m_dwReadFlags(flags) {}

CDataFile::CDataFile(const std::filesystem::path& path, int flags) : m_dwReadFlags(flags)
{
    // The result is dropped, so a caller of this constructor learns of a failed open only through
    // GetLastError().
    ReadFile(path);
}

// Copies the selected part into an independent table. The read flags come along, but delimiter,
// file name and last error keep their defaults. A selection without a table gives an empty one.
CDataFile::CDataFile(const CDataFileSelection& selection)
{
    CDataFile* src = selection.Table();
    if (!src)
        return;
    m_dwReadFlags = src->m_dwReadFlags;
    // The names are indexed without a check below, so the range is cut to the existing variables;
    // a selection wholly outside them copies nothing.
    int v1 = std::min(selection.LastVariable(), src->GetNumberOfVariables() - 1);
    for (int v = std::max(0, selection.FirstVariable()); v <= v1; ++v)
    {
        size_t sv = static_cast<size_t>(v);
        m_variableNames.push_back(src->m_variableNames[sv]);
        m_sourceNames.push_back(sv < src->m_sourceNames.size() ? src->m_sourceNames[sv] : std::string());
        std::vector<double> numbers;
        std::vector<std::string> texts;
        // The last sample is not clamped up front. A column shorter than the others just stops
        // contributing and stays short in the copy; the loop ends once the sample number passes
        // the longest column, however large the selection's bound is.
        for (int s = std::max(0, selection.FirstSample()); s <= selection.LastSample(); ++s)
        {
            size_t ss = static_cast<size_t>(s);
            if (IsDouble() && sv < src->m_numberColumns.size() && ss < src->m_numberColumns[sv].size())
                numbers.push_back(src->m_numberColumns[sv][ss]);
            else if (IsString() && sv < src->m_textColumns.size() && ss < src->m_textColumns[sv].size())
                texts.push_back(src->m_textColumns[sv][ss]);
            else if (ss >= static_cast<size_t>(src->GetNumberOfSamples()))
                break;
        }
        if (IsDouble())
            m_numberColumns.push_back(std::move(numbers));
        if (IsString())
            m_textColumns.push_back(std::move(texts));
    }
}

CDataFile::CDataFile(const std::string& name, const std::vector<double>& values)
    : m_dwReadFlags(RF_READ_AS_DOUBLE)
{
    m_variableNames.push_back(name);
    // An empty source name keeps m_sourceNames as long as m_variableNames; the two lists are
    // matched by index.
    m_sourceNames.emplace_back();
    m_numberColumns.push_back(values);
}

CDataFile::CDataFile(const std::string& name, const std::vector<std::string>& values)
    : m_dwReadFlags(READ_AS_STRING)
{
    m_variableNames.push_back(name);
    m_sourceNames.emplace_back();
    m_textColumns.push_back(values);
}

CDataFile::~CDataFile()
{
    ClearData();
}

// Keeps the flags, the delimiter and the file name. ReadStream depends on that: it may clear the
// table after ReadFile has set m_fileName, and then stores that name as the source of each new
// column.
void CDataFile::ClearData()
{
    m_lastError.clear();
    // Swapping with an empty temporary gives the memory back, which clear() need not do. It
    // matters because a read reserves 65535 entries per column, about 512 KB for doubles.
    std::vector<std::string>().swap(m_variableNames);
    std::vector<std::string>().swap(m_sourceNames);
    std::vector<std::vector<std::string>>().swap(m_textColumns);
    std::vector<std::vector<double>>().swap(m_numberColumns);
}

// The false result lets bool methods return the call directly; methods with another failure value
// follow it with a comma, as in "Fail(text), -1". Successful getters and setters do not clear the
// text, so judge a call by its return value, not by the last error.
bool CDataFile::Fail(const std::string& text)
{
    m_lastError = text;
    return false;
}

// Adds the other table's columns after this table's own; samples are not joined. Flags stay those
// of this table, so both should hold the same kind of column, or names and columns no longer share
// an index. Equal names are kept, and a lookup by name finds the first.
CDataFile& CDataFile::operator+=(const CDataFile& other)
{
    if (this == &other)
    {
        // A vector's insert must not be given a range from the vector itself, so adding a table to
        // itself goes through a copy.
        CDataFile copy(other);
        return *this += copy;
    }
    m_variableNames.insert(m_variableNames.end(), other.m_variableNames.begin(), other.m_variableNames.end());
    m_sourceNames.insert(m_sourceNames.end(), other.m_sourceNames.begin(), other.m_sourceNames.end());
    m_numberColumns.insert(m_numberColumns.end(), other.m_numberColumns.begin(), other.m_numberColumns.end());
    m_textColumns.insert(m_textColumns.end(), other.m_textColumns.begin(), other.m_textColumns.end());
    return *this;
}

CDataFile CDataFile::operator+(const CDataFile& other) const
{
    CDataFile sum(*this);
    sum += other;
    return sum;
}

CDataFileSelection CDataFile::Select(int firstVariable, int firstSample, int lastVariable, int lastSample)
{
    return CDataFileSelection(firstVariable, firstSample, lastVariable, lastSample, this);
}

double CDataFile::GetData(int variable, int sample)
{
    if (!IsDouble())
        return Fail(kErr0004), DF_ERROR;
    try
    {
        // A negative index turns into a huge size_t, which at() rejects like any other index past
        // the end, so both end in the handler below and give DF_ERROR.
        return m_numberColumns.at(static_cast<size_t>(variable)).at(static_cast<size_t>(sample));
    }
    catch (const std::exception& e)
    {
        Fail(e.what());
    }
    catch (...)
    {
        Fail(kErr0002);
    }
    return DF_ERROR;
}

double CDataFile::GetData(const std::string& variable, int sample)
{
    int v = GetVariableIndex(variable);
    if (v < 0)
        return Fail(kErr0005), DF_ERROR;
    return GetData(v, sample);
}

// The column replaces what out held. An empty column gives 0, which is a success; on failure the
// result is -1 and out is left as it was.
int CDataFile::GetData(int variable, std::vector<double>& out)
{
    if (!IsDouble())
        return Fail(kErr0004), -1;
    if (variable < 0 || static_cast<size_t>(variable) >= m_numberColumns.size())
        return Fail(kErr0002), -1;
    out = m_numberColumns[static_cast<size_t>(variable)];
    return static_cast<int>(out.size());
}

int CDataFile::GetData(const std::string& variable, std::vector<double>& out)
{
    int v = GetVariableIndex(variable);
    if (v < 0)
        return Fail(kErr0005), -1;
    return GetData(v, out);
}

int CDataFile::GetString(int variable, int sample, std::string& out)
{
    if (!IsString())
        return Fail(kErr0003), -1;
    try
    {
        out = m_textColumns.at(static_cast<size_t>(variable)).at(static_cast<size_t>(sample));
        return static_cast<int>(out.size());
    }
    catch (const std::exception& e)
    {
        Fail(e.what());
    }
    catch (...)
    {
        Fail(kErr0001);
    }
    return -1;
}

int CDataFile::GetString(int variable, int sample, char* buffer, size_t bufferSize)
{
    std::string text;
    int n = GetString(variable, sample, text);
    // A missing or zero-sized buffer gives -1 without touching the last error; a failed lookup has
    // already set it.
    if (n < 0 || !buffer || bufferSize == 0)
        return n < 0 ? n : -1;
    // One byte is kept for the terminator: "hello" into a buffer of 4 becomes "hel" and the result
    // is 3. A result of bufferSize - 1 can therefore mean that the text was cut.
    size_t len = std::min(text.size(), bufferSize - 1);
    std::memcpy(buffer, text.data(), len);
    buffer[len] = '\0';
    return static_cast<int>(len);
}

int CDataFile::GetString(const std::string& variable, int sample, char* buffer, size_t bufferSize)
{
    int v = GetVariableIndex(variable);
    if (v < 0)
        return Fail(kErr0005), -1;
    return GetString(v, sample, buffer, bufferSize);
}

int CDataFile::GetString(const std::string& variable, int sample, std::string& out)
{
    int v = GetVariableIndex(variable);
    if (v < 0)
        return Fail(kErr0005), -1;
    return GetString(v, sample, out);
}

int CDataFile::GetString(int variable, std::vector<std::string>& out)
{
    if (!IsString())
        return Fail(kErr0003), -1;
    if (variable < 0 || static_cast<size_t>(variable) >= m_textColumns.size())
        return Fail(kErr0001), -1;
    out = m_textColumns[static_cast<size_t>(variable)];
    return static_cast<int>(out.size());
}

int CDataFile::GetString(const std::string& variable, std::vector<std::string>& out)
{
    int v = GetVariableIndex(variable);
    if (v < 0)
        return Fail(kErr0005), -1;
    return GetString(v, out);
}

// Exact, case-sensitive match, first hit from start on; a negative start counts as 0. To find
// further columns of the same name, call again with the last result plus 1. A miss sets no error
// text here; the getters that look up by name add it.
int CDataFile::GetVariableIndex(const std::string& name, int start)
{
    for (size_t i = static_cast<size_t>(std::max(0, start)); i < m_variableNames.size(); ++i)
    {
        if (m_variableNames[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

int CDataFile::GetVariableIndex(const std::string& name, const std::string& sourceName, int start)
{
    auto it = std::find(m_sourceNames.begin(), m_sourceNames.end(), sourceName);
    if (it == m_sourceNames.end())
        return Fail(kErr0006), -1;
    // The source name sets where the search begins, with start counted from that source's first
    // column, and the result is an index into the whole table. With A and B from one file and A
    // from a second, asking for A in the second gives 2.
    return GetVariableIndex(name, static_cast<int>(it - m_sourceNames.begin()) + start);
}

// Unlike the data getters, this reports a bad index by -1 alone and leaves the last error
// unchanged. An empty name gives 0.
int CDataFile::GetVariableName(int variable, std::string& out)
{
    if (variable < 0 || variable >= GetNumberOfVariables())
        return -1;
    out = m_variableNames[static_cast<size_t>(variable)];
    return static_cast<int>(out.size());
}

int CDataFile::GetVariableName(int variable, char* buffer, size_t bufferSize)
{
    std::string name;
    if (GetVariableName(variable, name) < 0 || !buffer || bufferSize == 0)
        return -1;
    size_t len = std::min(name.size(), bufferSize - 1);
    std::memcpy(buffer, name.data(), len);
    buffer[len] = '\0';
    return static_cast<int>(len);
}

// The longest column decides, so a sample number below this count may still be missing in a
// shorter column. When both kinds are flagged, the number columns are the ones counted.
int CDataFile::GetNumberOfSamples() const
{
    if (IsDouble())
        return static_cast<int>(Longest(m_numberColumns));
    if (IsString())
        return static_cast<int>(Longest(m_textColumns));
    return 0;
}

bool CDataFile::SetData(int variable, int sample, double value)
{
    try
    {
        // Replaces existing samples only; an index one past the end fails, and AppendData is the
        // way to grow a column. No flag is tested: a table without number columns fails through
        // at().
        m_numberColumns.at(static_cast<size_t>(variable)).at(static_cast<size_t>(sample)) = value;
        return true;
    }
    catch (const std::exception& e)
    {
        return Fail(e.what());
    }
}

bool CDataFile::SetString(int variable, int sample, const std::string& value)
{
    try
    {
        m_textColumns.at(static_cast<size_t>(variable)).at(static_cast<size_t>(sample)) = value;
        return true;
    }
    catch (const std::exception& e)
    {
        return Fail(e.what());
    }
}

bool CDataFile::SetData(int variable, const std::vector<double>& values)
{
    try
    {
        std::vector<double>& col = m_numberColumns.at(static_cast<size_t>(variable));
        // The column grows when needed but never shrinks. Writing 3 values over a column of 5
        // replaces the first 3 and keeps the last 2; writing 7 makes it 7 long.
        if (col.size() < values.size())
            col.resize(values.size());
        std::copy(values.begin(), values.end(), col.begin());
        return true;
    }
    catch (const std::exception& e)
    {
        return Fail(e.what());
    }
}

bool CDataFile::SetString(int variable, const std::vector<std::string>& values)
{
    try
    {
        std::vector<std::string>& col = m_textColumns.at(static_cast<size_t>(variable));
        if (col.size() < values.size())
            col.resize(values.size());
        std::copy(values.begin(), values.end(), col.begin());
        return true;
    }
    catch (const std::exception& e)
    {
        return Fail(e.what());
    }
}

bool CDataFile::AppendData(int variable, double value)
{
    try
    {
        m_numberColumns.at(static_cast<size_t>(variable)).push_back(value);
        return true;
    }
    catch (const std::exception& e)
    {
        return Fail(e.what());
    }
}

bool CDataFile::AppendString(int variable, const std::string& value)
{
    try
    {
        m_textColumns.at(static_cast<size_t>(variable)).push_back(value);
        return true;
    }
    catch (const std::exception& e)
    {
        return Fail(e.what());
    }
}

bool CDataFile::AppendVariable(const std::string& name, double value, int count)
{
    // A negative count is taken as 0 and adds a named column without samples.
    return AppendVariable(name, std::vector<double>(static_cast<size_t>(std::max(0, count)), value));
}

bool CDataFile::AppendVariable(const std::string& name, const std::string& value, int count)
{
    return AppendVariable(name, std::vector<std::string>(static_cast<size_t>(std::max(0, count)), value));
}

// Column, name and source are added together because they are matched by index. The flags are
// neither tested nor changed, so the values must be of the kind the table already holds. An
// existing name is accepted again.
bool CDataFile::AppendVariable(const std::string& name, const std::vector<double>& values)
{
    try
    {
        m_numberColumns.push_back(values);
        m_variableNames.push_back(name);
        m_sourceNames.emplace_back();
        return true;
    }
    catch (const std::exception& e)
    {
        return Fail(e.what());
    }
}

bool CDataFile::AppendVariable(const std::string& name, const std::vector<std::string>& values)
{
    try
    {
        m_textColumns.push_back(values);
        m_variableNames.push_back(name);
        m_sourceNames.emplace_back();
        return true;
    }
    catch (const std::exception& e)
    {
        return Fail(e.what());
    }
}

// Removes the same position from each list in use, so later variables move down by one. Indexes
// and selections obtained before the call then refer to other columns.
bool CDataFile::DeleteVariable(int variable)
{
    if (variable < 0 || variable >= GetNumberOfVariables())
        return Fail(kErr0005);
    size_t v = static_cast<size_t>(variable);
    m_variableNames.erase(m_variableNames.begin() + variable);
    if (v < m_sourceNames.size())
        m_sourceNames.erase(m_sourceNames.begin() + variable);
    if (IsDouble() && v < m_numberColumns.size())
        m_numberColumns.erase(m_numberColumns.begin() + variable);
    if (IsString() && v < m_textColumns.size())
        m_textColumns.erase(m_textColumns.begin() + variable);
    return true;
}

bool CDataFile::ReadFile(const std::filesystem::path& path)
{
    return ReadFile(path, m_dwReadFlags);
}

bool CDataFile::ReadFile(const std::filesystem::path& path, int flags)
{
    m_fileName = path.string();
    // The flags stay in force after the read: they decide which getters work and are reused by the
    // ReadFile overload without flags.
    m_dwReadFlags = flags;
    std::ifstream in(path);
    // This return comes before anything is cleared, so after a failed open the earlier columns are
    // still there, though file name and flags are already the new ones.
    if (!in)
        return Fail(std::string(kErr0007) + "\nDetails: " + path.string());
    try
    {
        in >> *this;
    }
    catch (...)
    {
        // operator>> has already stored the error text before throwing, so only the result is left
        // to give.
        return false;
    }
    return true;
}

bool CDataFile::WriteFile(const std::filesystem::path& path, const std::string& delimiter)
{
    // The delimiter outlasts the call. Later stream output uses it whole, while a later read
    // splits at its first character only: after writing with ", " the next read splits at the
    // comma.
    m_delimiter = delimiter;
    std::ofstream out(path);
    if (!out)
        return Fail(kErr0000);
    try
    {
        out << *this;
        // Output is buffered, so a failed write, such as on a full disk, may show only once the
        // buffer is flushed; the stream is tested after that.
        out.flush();
        if (!out)
            return Fail(kErr0000);
    }
    catch (...)
    {
        return false;
    }
    return true;
}

void CDataFile::ReadStream(std::istream& in)
{
    if ((m_dwReadFlags & RF_APPEND_DATA) == 0)
        ClearData();
    const char delim = m_delimiter.empty() ? ';' : m_delimiter[0];
    // Reading starts at the beginning wherever the caller left the stream, so the stream must be
    // seekable. The state bits are cleared first because seekg does nothing on a failed stream.
    in.clear();
    in.seekg(0);
    const int headers = CountFields(in, delim);
    SkipLine(in);
    if (CountFields(in, delim) == 1)
        ui::AfxMessageBox("Empty datafile");
    if (CountFields(in, delim) != headers)
        m_lastError = kErr0008;

    // The look ahead above may have run into the end of a short file; without clearing the fail
    // bit the rewind would not take place.
    in.clear();
    in.seekg(0);
    // Columns present before an appending read. With 2 of them and 3 headers in the file, the new
    // columns get the indexes 2 to 4. This relies on the column list of the kind being read having
    // been as long as the name list.
    const size_t base = m_variableNames.size();
    std::string text;
    for (int f = 0; f < headers; ++f)
    {
        // Fields are split at the delimiter except the last one of a line, which runs to the line
        // feed.
        ReadField(in, f + 1 < headers ? delim : '\n', text);
        m_variableNames.push_back(text);
        // When the table is filled through operator>> directly, this is the name left by an
        // earlier ReadFile, or empty.
        m_sourceNames.push_back(m_fileName);
        if (IsDouble())
        {
            m_numberColumns.emplace_back();
            m_numberColumns.back().reserve(static_cast<size_t>(m_nReserve));
        }
        if (IsString())
        {
            m_textColumns.emplace_back();
            m_textColumns.back().reserve(static_cast<size_t>(m_nReserve));
        }
    }
    // A file that ends after its header line gives named columns without samples.
    bool more = in.peek() != std::char_traits<char>::eof();
    while (more)
    {
        for (int f = 0; f < headers; ++f)
        {
            if (!ReadField(in, f + 1 < headers ? delim : '\n', text))
            {
                more = false;
                break;
            }
            // Covers a blank line at the end of a file with several columns: the first field then
            // reads just the line feed, which is not stored, and the next field finds the end and
            // stops the loop.
            if (!text.empty() && text[0] == '\n')
                continue;
            size_t col = base + static_cast<size_t>(f);
            if (IsDouble())
                m_numberColumns[col].push_back(mv::StrtodC(text.c_str()));
            if (IsString())
                m_textColumns[col].push_back(text);
        }
        // Without this test, the line feed after the last row would lead into one more round.
        if (in.peek() == std::char_traits<char>::eof())
            more = false;
    }
    if (!m_variableNames.empty() && m_variableNames.back().find('\n') != std::string::npos)
        m_variableNames.back().pop_back();
}

std::istream& operator>>(std::istream& in, CDataFile& table)
{
    try
    {
        table.ReadStream(in);
    }
    catch (const std::exception& e)
    {
        // Stores the text before throwing, so it can be read from the table as well as from the
        // exception; an exception with an empty text is given the general one.
        table.m_lastError = *e.what() ? e.what() : kErr0000;
        throw std::runtime_error(table.m_lastError);
    }
    return in;
}

// A sample that does not exist gives an empty text, not an error, which lets WriteRange fill up
// short columns.
std::string CDataFile::ValueText(int variable, int sample) const
{
    size_t v = static_cast<size_t>(variable);
    size_t s = static_cast<size_t>(sample);
    if (IsDouble())
    {
        if (v < m_numberColumns.size() && s < m_numberColumns[v].size())
        {
            // %g keeps six significant digits, so 1234567 is written as 1.23457e+06 and a table
            // read back may differ slightly from the one in memory.
            return mv::FormatC("%g", m_numberColumns[v][s]);
        }
        return {};
    }
    if (IsString() && v < m_textColumns.size() && s < m_textColumns[v].size())
        return m_textColumns[v][s];
    return {};
}

// Bounds are inclusive, and v1 must be an existing variable because names are indexed unchecked.
// Columns a with 1 and 2 and b with 3 give the lines "a;b", "1;3" and "2;"; read back, that last
// empty field is stored as a sample. Texts are written without quoting, so they must not contain
// the delimiter or a line feed if the file is to be read again.
void CDataFile::WriteRange(std::ostream& out, int v0, int v1, int s0, int s1) const
{
    for (int v = v0; v <= v1; ++v)
        out << m_variableNames[static_cast<size_t>(v)] << (v < v1 ? m_delimiter : "\n");
    for (int s = s0; s <= s1; ++s)
    {
        for (int v = v0; v <= v1; ++v)
            out << ValueText(v, s) << (v < v1 ? m_delimiter : "\n");
    }
}

std::ostream& operator<<(std::ostream& out, CDataFile& table)
{
    try
    {
        // For an empty table both upper bounds are -1, so neither loop runs and nothing is
        // written, not even a header line.
        table.WriteRange(out, 0, table.GetNumberOfVariables() - 1, 0, table.GetNumberOfSamples() - 1);
    }
    catch (const std::exception& e)
    {
        table.m_lastError = *e.what() ? e.what() : kErr0000;
        throw std::runtime_error(table.m_lastError);
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const CDataFileSelection& selection)
{
    CDataFile* table = selection.Table();
    if (!table)
        return out;
    try
    {
        // Clamped at the time of writing, not when the selection was made, so a table that has
        // shrunk since is still written within its bounds.
        int v1 = std::min(selection.LastVariable(), table->GetNumberOfVariables() - 1);
        int s1 = std::min(selection.LastSample(), table->GetNumberOfSamples() - 1);
        table->WriteRange(out, std::max(0, selection.FirstVariable()), v1,
                          std::max(0, selection.FirstSample()), s1);
    }
    catch (const std::exception& e)
    {
        table->m_lastError = *e.what() ? e.what() : kErr0000;
        throw std::runtime_error(table->m_lastError);
    }
    return out;
}
