// Directory updates that cannot destroy data: the replaced pair kept, merges, dry runs, full
// numbers in the number column, CSV input, and a dump that builds the same area again.

#include <gtest/gtest.h>

#include <string>

#include "TestFolder.h"
#include "ToolProcesses.h"

namespace {

// The lines are in ascending number order and keep the tab before an empty address, which is the
// form dump prints. Tests can therefore compare a dump with this constant directly.
const char kFirst[] =
    "3812345\tNguyễn Văn An\t25 Hàng Bài\n"
    "3812346\tĐặng Thị Ngọc\t12 Lê Lợi\n"
    "3812347\tTrần Bình\t\n";

class BuildUpdates : public ::testing::Test {
 protected:
  // Runs the tool on this test's folder. The input text is what a build reads when its arguments
  // name no file or name "-".
  Finished tool(const std::vector<std::string>& args, const std::string& input = "") { return p_.run(args, input); }
  std::string dump() { return tool({"dump", "--area", "64"}).out; }
  // Index and records are joined in one string, so one comparison fails if either file changed.
  std::string pair() { return data_.read("A064.idx") + data_.read("A064.vns"); }
  std::string backup() { return data_.read("A064.idx.bak") + data_.read("A064.vns.bak"); }

  // Must stay declared before p_, which is built from it. Members are constructed in this order
  // and destroyed in reverse, so the folder outlives the process helper.
  TestFolder data_;
  Processes p_{data_};
};

TEST_F(BuildUpdates, TheReplacedPairIsKeptAndTheAnswerSaysHowManyByHowMany) {
  Finished first = tool({"build", "--area", "64"}, kFirst);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("3 subscribers written to"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("replacing 0 entries\n"), std::string::npos) << first.out;
  // Taken before the second build, because afterwards these bytes should exist only in the .bak
  // files.
  const std::string firstPair = pair();
  Finished second = tool({"build", "--area", "64"}, "3812399\tMới\t\n");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("1 subscriber written to"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("replacing 3 entries; the replaced pair is kept as"), std::string::npos) << second.out;
  EXPECT_EQ(backup(), firstPair);
  // The next build replaces the backup with the pair it replaces.
  const std::string secondPair = pair();
  // Only one generation is kept: this third build drops the first backup. It also shows that equal
  // input gives equal bytes, as pair() matches firstPair again below.
  ASSERT_EQ(tool({"build", "--area", "64"}, kFirst).status, 0);
  EXPECT_EQ(backup(), secondPair);
  EXPECT_EQ(pair(), firstPair);
  // The exact listing also rules out temporary files and a second level of backups.
  EXPECT_EQ(data_.listing(), ".lock A064.idx A064.idx.bak A064.vns A064.vns.bak ");
}

TEST_F(BuildUpdates, DryRunCountsAndWritesNothing) {
  ASSERT_EQ(tool({"build", "--area", "64"}, kFirst).status, 0);
  const std::string before = pair();
  const std::string listing = data_.listing();
  // The two input entries would replace all three stored ones, since without --merge the input is
  // the whole new directory.
  Finished dry = tool({"build", "--area", "64", "--dry-run"}, "3812399\tMới\t\n3812398\tMới nữa\t\n");
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.out, "area 064: would replace 3 entries by 2 (nothing written)\n");
  // 3812345 is stored, so it counts as replacing, and 3812398 is new. 3812346 and 3812347 are
  // kept, so 2 from the input plus 2 kept make 4.
  Finished merge = tool({"build", "--area", "64", "--dry-run", "--merge"}, "3812345\tThay\t\n3812398\tMới\t\n");
  EXPECT_NE(merge.out.find("2 entries of the input (1 new, 1 replacing entries of the same number), 2 entries kept: "
                           "would replace 3 entries by 4"),
            std::string::npos)
      << merge.out;
  // A dry run still refuses what the build would refuse.
  EXPECT_EQ(tool({"build", "--area", "64", "--dry-run"}, "3812399\tMới\t\n3812399\tLại\t\n").status, 2);
  // Checked after all three dry runs, so it covers the plain, the merging and the refused one
  // together.
  EXPECT_EQ(pair(), before);
  EXPECT_EQ(data_.listing(), listing);
}

TEST_F(BuildUpdates, MergeReplacesByNumberAndKeepsTheRest) {
  ASSERT_EQ(tool({"build", "--area", "64"}, kFirst).status, 0);
  // One entry replaces 3812346, one is new and two stay, giving 4. The new 3812300 comes last in
  // the input but first in the dump, because the merged result is sorted by number.
  Finished merge =
      tool({"build", "--area", "64", "--merge"}, "3812346\tĐặng Thị Ngọc Lan\t14 Lê Lợi\n3812300\tMới\t\n");
  ASSERT_EQ(merge.status, 0) << merge.err;
  EXPECT_NE(merge.out.find("4 subscribers written to"), std::string::npos) << merge.out;
  EXPECT_EQ(dump(),
            "3812300\tMới\t\n"
            "3812345\tNguyễn Văn An\t25 Hàng Bài\n"
            "3812346\tĐặng Thị Ngọc Lan\t14 Lê Lợi\n"
            "3812347\tTrần Bình\t\n");
}

// A leading 0 or +84 followed by the area code is stripped: 0643812345 and +84643812346 become
// 3812345 and 3812346 in area 64. Duplicates are found after that step, so 0643812345 and 3812345
// clash in the last case.
TEST_F(BuildUpdates, FullNumbersOfTheAreaAreItsLocalNumbersAndOthersAreRefused) {
  struct Case {
    std::string input;
    int status;
    std::string said;
  } cases[] = {
      {"0643812345\tA\t\n+84643812346\tB\t\n3812347\tC\t\n", 0, "3 subscribers"},
      {"3812345\tA\t\n0438251234\tB\t\n", 2, "line 2: '0438251234' is a number of area 04, not of 064"},
      {"0912345678\tA\t\n", 2, "line 1: '0912345678' is neither a local number nor a full number"},
      {"0643812345\tA\t\n3812345\tB\t\n", 2, "line 2: number 3812345 is already on line 1"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh folder. Otherwise the index written by the accepted case would still
    // be there when a refused case checks that none exists.
    TestFolder data;
    Processes p(data);
    Finished r = p.run({"build", "--area", "64"}, c.input);
    EXPECT_EQ(r.status, c.status) << c.input << r.err;
    EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << r.out << r.err;
    EXPECT_EQ(data.exists("A064.idx"), c.status == 0);
    if (c.status == 0) EXPECT_EQ(p.run({"dump", "--area", "64"}).out, "3812345\tA\t\n3812346\tB\t\n3812347\tC\t\n");
  }
}

// The header row, the CRLF line ends and the full number 0643812346 must all vanish in the build,
// as the dump has to equal kFirst exactly.
TEST_F(BuildUpdates, CsvWithAHeaderRowBuildsAsTsvDoes) {
  data_.write("in.csv",
              "Number,Name,Address\r\n3812345,Nguyễn Văn An,25 Hàng Bài\r\n0643812346,Đặng Thị Ngọc,12 Lê Lợi\r\n"
              "3812347,Trần Bình,\r\n");
  ASSERT_EQ(tool({"build", "--area", "64", (data_.path() / "in.csv").string()}).status, 0);
  EXPECT_EQ(dump(), kFirst);
  // Quoting that breaks is refused naming the line, and the area stays as it was.
  const std::string before = pair();
  Finished broken = tool({"build", "--area", "64", "--format", "csv", "-"}, "Number,Name\n3812345,\"An\n");
  EXPECT_EQ(broken.status, 2);
  EXPECT_NE(broken.err.find("line 2: the quoted field that opens here has no closing quote"), std::string::npos)
      << broken.err;
  EXPECT_EQ(pair(), before);
}

TEST_F(BuildUpdates, DumpBuildsTheSameAreaAgain) {
  ASSERT_EQ(tool({"sample", "--scale", "3"}).status, 0);
  // Area codes of one, two and three digits, so the file names and number forms of each length are
  // exercised.
  for (const char* area : {"4", "8", "23", "210"}) {
    const std::string tsv = tool({"dump", "--area", area, "--format", "tsv"}).out;
    // Without this an area missing from the sample would pass, as two empty dumps are equal.
    ASSERT_FALSE(tsv.empty());
    TestFolder other;
    Processes q(other);
    ASSERT_EQ(q.run({"build", "--area", area}, tsv).status, 0) << area;
    EXPECT_EQ(q.run({"dump", "--area", area}).out, tsv) << area;
  }
}

TEST_F(BuildUpdates, SampleRefusesAFolderWithDirectoryFilesUnlessForced) {
  ASSERT_EQ(tool({"build", "--area", "64"}, kFirst).status, 0);
  Finished refused = tool({"sample"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("holds directory files (A064.idx); give --force"), std::string::npos) << refused.err;
  // Area 4 is part of the sample, so its absence shows that the refusal came before the sample
  // wrote that area.
  EXPECT_FALSE(data_.exists("A04.idx"));
  EXPECT_EQ(tool({"sample", "--force"}).status, 0);
  EXPECT_TRUE(data_.exists("A04.idx"));
  // --force adds the sample's areas beside the existing one. Area 64 is not among those it writes,
  // so its entries survive.
  EXPECT_EQ(dump(), kFirst);
}

}  // namespace
