// The table of named columns: defaults, failures, reading, writing, selections.
#include "recording/DataFile.h"
#include "recording/Fclass.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{

class DataFileTest : public mvtest::HomeTest
{
};

TEST_F(DataFileTest, DefaultsAndAccessFailures)
{
    CDataFile t;
    EXPECT_EQ(t.GetDelimiter(), ";");
    EXPECT_EQ(t.GetReadFlags(), CDataFile::RF_READ_AS_DOUBLE);
    EXPECT_EQ(t.GetNumberOfVariables(), 0);
    EXPECT_EQ(t.GetNumberOfSamples(), 0);
    EXPECT_EQ(t.GetLastError(), "");

    // A failed read returns a fixed number and throws nothing, so a caller has to look at the last
    // error to recognise it.
    EXPECT_EQ(t.GetData("x", 0), 1.2345678909876544e18);
    EXPECT_EQ(t.GetLastError(), "ERROR 0005: Variable name not found!");
    // The table has neither this file nor this variable; the error names the file, so that is what
    // decides first.
    EXPECT_EQ(t.GetVariableIndex("x", "nofile.csv"), -1);
    EXPECT_EQ(t.GetLastError(), "ERROR 0006: Filename name not found!");
    std::string s;
    EXPECT_EQ(t.GetString(0, 0, s), -1);
    EXPECT_EQ(t.GetLastError(),
              "ERROR 0003: GetString() was called while the dwReadFlags was not READ_AS_STRING.");

    // A table built from strings holds text, so reading a number from it fails just as reading
    // text from a number table does above.
    CDataFile texts("name", std::vector<std::string>{"a", "bb"});
    EXPECT_EQ(texts.GetData(0, 0), CDataFile::DF_ERROR);
    EXPECT_EQ(texts.GetLastError(),
              "ERROR 0004: GetData() was called while the dwReadFlags was not RF_READ_AS_DOUBLE.");
    // Room for one character and the terminator: "bb" is cut to "b", and the return value counts
    // the character copied.
    char buf[2];
    EXPECT_EQ(texts.GetString(0, 1, buf, sizeof buf), 1) << "the copy is bounded by the buffer";
    EXPECT_STREQ(buf, "b");

    const fs::path missing = home->Root() / "missing.csv";
    EXPECT_FALSE(t.ReadFile(missing));
    EXPECT_EQ(t.GetLastError(), "ERROR 0007: File not found!\nDetails: " + missing.string());
    // Clearing the data clears the last error as well.
    t.ClearData();
    EXPECT_EQ(t.GetLastError(), "");
}

TEST_F(DataFileTest, ReadWriteAndSelect)
{
    const fs::path in = home->Root() / "in.csv";
    mvtest::WriteFile(in, "t;a;b\n0;1.5;-2\n1;2.5;-3\n2;3.5;-4\n");
    CDataFile t(in, CDataFile::RF_READ_AS_DOUBLE);
    ASSERT_EQ(t.GetNumberOfVariables(), 3);
    EXPECT_EQ(t.GetNumberOfSamples(), 3);
    EXPECT_EQ(t.GetData("b", 2), -4.0);
    EXPECT_EQ(t.GetVariableIndex("a", in.string()), 1);
    std::string name;
    EXPECT_EQ(t.GetVariableName(2, name), 1);
    EXPECT_EQ(name, "b");

    // Adds a fourth sample to column 0 alone, so the other columns become shorter than the first.
    EXPECT_TRUE(t.AppendData(0, 3));
    // Appends two samples of 7, again fewer than the table has rows.
    EXPECT_TRUE(t.AppendVariable("c", 7.0, 2));
    EXPECT_TRUE(t.SetData(2, 0, 9));
    // There is no column 7, so the call fails and changes nothing in the file written below.
    EXPECT_FALSE(t.SetData(7, 0, 9));
    const fs::path out = home->Root() / "out.csv";
    ASSERT_TRUE(t.WriteFile(out, ","));
    // Missing samples are written as empty fields: c ends after two rows, and the last row has a
    // value in t only.
    EXPECT_EQ(mvtest::ReadFile(out), "t,a,b,c\n0,1.5,9,7\n1,2.5,-3,7\n2,3.5,-4,\n3,,,\n");

    // Both bounds are included: the part holds columns a and b with rows 1 and 2, so its first
    // value is 2.5 and its last -4.
    CDataFile part(t.Select(2, 1, 1, 2));
    ASSERT_EQ(part.GetNumberOfVariables(), 2);
    EXPECT_EQ(part.GetData(0, 0), 2.5);
    EXPECT_EQ(part.GetData(1, 1), -4.0);
    EXPECT_TRUE(t.DeleteVariable(0));
    EXPECT_EQ(t.GetVariableIndex("t"), -1);
    // The part has two columns and t has three left after the deletion, which makes five. Columns
    // with the same name are kept side by side.
    CDataFile sum = part + t;
    EXPECT_EQ(sum.GetNumberOfVariables(), 5);

    CDataFile texts(in, CDataFile::READ_AS_STRING);
    std::string v;
    EXPECT_EQ(texts.GetString("a", 1, v), 3);
    EXPECT_EQ(v, "2.5");
}

TEST_F(DataFileTest, ShortFileWarnsAndLeavesNoTraceInARecording)
{
    const fs::path in = home->Root() / "short.csv";
    mvtest::WriteFile(in, "a;b\n");
    // Has to be expected before the next line, because the constructor reads the file and raises
    // the box.
    boxes.Expect("Empty datafile");
    CDataFile t(in, CDataFile::RF_READ_AS_DOUBLE);
    EXPECT_EQ(t.GetLastError(),
              "ERROR 0008: The Number of Headers is different than the Number of Data Columns!");
    EXPECT_EQ(t.GetNumberOfSamples(), 0);

    {
        Fclass f;
        f.ClearData();
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(home->Root()), fs::directory_iterator()), 3)
        << "only home, tmp and the csv file";
}

} // namespace
