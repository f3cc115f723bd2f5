// A table of named columns kept in memory, read from and written to delimited text files.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

class CDataFile;

// A rectangle of a table; both bounds inclusive, the smaller of each pair is the start.
class CDataFileSelection
{
public:
    CDataFileSelection(int firstVariable, int firstSample, int lastVariable, int lastSample,
                       CDataFile* table);

    int FirstVariable() const { return m_firstVariable; }
    int LastVariable() const { return m_lastVariable; }
    int FirstSample() const { return m_firstSample; }
    int LastSample() const { return m_lastSample; }
    CDataFile* Table() const { return m_table; }

private:
    int m_firstVariable;
    int m_firstSample;
    int m_lastVariable;
    int m_lastSample;
    CDataFile* m_table;
};

// Variables ("columns") of doubles or of texts; variables and samples are numbered from 0.
// Operations never throw: a failure sets the last-error text and gives a failure value.
class CDataFile
{
public:
    enum : int
    {
        RF_READ_AS_DOUBLE = 1,
        READ_AS_STRING = 2,
        RF_APPEND_DATA = 4, // a read adds to the table instead of replacing it
    };
    static constexpr double DF_ERROR = 1.2345678909876544e18;

    CDataFile();
    explicit CDataFile(int flags);
    CDataFile(const std::filesystem::path& path, int flags);
    explicit CDataFile(const CDataFileSelection& selection);
    CDataFile(const std::string& name, const std::vector<double>& values);
    CDataFile(const std::string& name, const std::vector<std::string>& values);
    CDataFile(const CDataFile&) = default;
    CDataFile& operator=(const CDataFile&) = default;
    virtual ~CDataFile();

    void ClearData();
    CDataFile& operator+=(const CDataFile& other);
    CDataFile operator+(const CDataFile& other) const;
    CDataFileSelection Select(int firstVariable, int firstSample, int lastVariable, int lastSample);

    double GetData(int variable, int sample);
    double GetData(const std::string& variable, int sample);
    int GetData(int variable, std::vector<double>& out);
    int GetData(const std::string& variable, std::vector<double>& out);
    // Copies at most bufferSize - 1 characters and a terminating zero; returns the length copied.
    int GetString(int variable, int sample, char* buffer, size_t bufferSize);
    int GetString(const std::string& variable, int sample, char* buffer, size_t bufferSize);
    int GetString(int variable, int sample, std::string& out);
    int GetString(const std::string& variable, int sample, std::string& out);
    int GetString(int variable, std::vector<std::string>& out);
    int GetString(const std::string& variable, std::vector<std::string>& out);

    int GetVariableIndex(const std::string& name, int start = 0);
    int GetVariableIndex(const std::string& name, const std::string& sourceName, int start = 0);
    int GetVariableName(int variable, char* buffer, size_t bufferSize);
    int GetVariableName(int variable, std::string& out);
    int GetNumberOfVariables() const { return static_cast<int>(m_variableNames.size()); }
    int GetNumberOfSamples() const;

    bool SetData(int variable, int sample, double value);
    bool SetString(int variable, int sample, const std::string& value);
    bool SetData(int variable, const std::vector<double>& values);
    bool SetString(int variable, const std::vector<std::string>& values);
    bool AppendData(int variable, double value);
    bool AppendString(int variable, const std::string& value);
    bool AppendVariable(const std::string& name, double value, int count);
    bool AppendVariable(const std::string& name, const std::string& value, int count);
    bool AppendVariable(const std::string& name, const std::vector<double>& values);
    bool AppendVariable(const std::string& name, const std::vector<std::string>& values);
    bool DeleteVariable(int variable);

    bool ReadFile(const std::filesystem::path& path);
    bool ReadFile(const std::filesystem::path& path, int flags);
    bool WriteFile(const std::filesystem::path& path, const std::string& delimiter = ";");

    const std::string& GetLastError() const { return m_lastError; }
    int GetReadFlags() const { return m_dwReadFlags; }
    const std::string& GetDelimiter() const { return m_delimiter; }

    // Stream forms; a failure is stored as the last error and thrown as std::runtime_error.
    friend std::istream& operator>>(std::istream& in, CDataFile& table);
    friend std::ostream& operator<<(std::ostream& out, CDataFile& table);
    friend std::ostream& operator<<(std::ostream& out, const CDataFileSelection& selection);

private:
    bool Fail(const std::string& text);
    bool IsDouble() const { return (m_dwReadFlags & RF_READ_AS_DOUBLE) != 0; }
    bool IsString() const { return (m_dwReadFlags & READ_AS_STRING) != 0; }
    void ReadStream(std::istream& in);
    void WriteRange(std::ostream& out, int v0, int v1, int s0, int s1) const;
    std::string ValueText(int variable, int sample) const;

    std::string m_delimiter = ";";
    int m_dwReadFlags = RF_READ_AS_DOUBLE;
    int m_nReserve = 65535;
    std::string m_fileName;
    std::string m_lastError;
    std::vector<std::string> m_variableNames;
    std::vector<std::string> m_sourceNames;
    std::vector<std::vector<std::string>> m_textColumns;
    std::vector<std::vector<double>> m_numberColumns;
};
