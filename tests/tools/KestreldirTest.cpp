// The tool as its users run it: a subprocess, its exit status, its output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestFolder.h"
#include "directory/DirectoryWriter.h"

namespace {

// What one run of the tool left behind. The status is the exit status, or -1 when the command did
// not exit normally, so a crash cannot pass for one of the statuses 0, 1 and 2 that the tests
// expect.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// The command line goes through a shell, so each argument is wrapped in single quotes, inside
// which the shell reads nothing specially. A single quote cannot stand there itself: it closes the
// quotes, stands escaped and opens them again, so that it's becomes 'it'\''s'. Line breaks and
// escape bytes in the arguments of later tests reach the tool unchanged this way.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Gives each test a folder of its own, which is both the tool's data folder and the place of the
// files that carry its input and output. Runs within one test share that folder: what one run
// builds or adds is what the next one reads, so the order of the runs in a test matters.
class Kestreldir : public ::testing::Test {
 protected:
  // Runs the tool once and waits for its end. Standard input is a file in each run, so a test that
  // gives no input hands the tool an empty one and it cannot wait for a terminal. Pass false for
  // withData when the test names the folder itself or wants the default one; otherwise --data
  // comes before the arguments given.
  ToolRun run(const std::vector<std::string>& args, const std::string& input = "", bool withData = true) {
    std::string command = quoted(KESTRELDIR_PATH);
    if (withData) command += " --data " + quoted(folder_.path().string());
    for (const std::string& a : args) command += " " + quoted(a);
    folder_.write(".in", input);
    // The three files lie in the data folder itself, so a test that lists the folder after a run
    // has to expect .in, .out and .err among the data files. The next run writes them anew: a
    // result needed later must be kept in its ToolRun.
    command += " < " + quoted((folder_.path() / ".in").string()) + " > " + quoted((folder_.path() / ".out").string()) +
               " 2> " + quoted((folder_.path() / ".err").string());
    // std::system gives a wait status, not an exit status, so it is taken apart before use. It
    // returns only after the command has ended, and the two files are therefore complete when they
    // are read in the next line.
    int raw = std::system(command.c_str());
    ToolRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, folder_.read(".out"), folder_.read(".err")};
    return r;
  }

  // The tests reach this folder in two ways: the tool by its path, and DirectoryWriter by
  // TestFolder::engine. What a writer commits under that engine is what the tool then reads here.
  TestFolder folder_;
};

// Three subscribers, out of number order on purpose so that a build has to sort them. Sorted, Đặng
// is entry 0, An entry 1 and Bình entry 2; the resume indexes in the tests below count in that
// order. Two names match "nguyễn", and the last address is empty, which must survive as an empty
// third field.
const char kTsv[] =
    "38251234\tNguyễn Văn An\t25 Hàng Bài, Q. Hoàn Kiếm\n"
    "30000001\tĐặng Thị Ngọc\t12 Lê Lợi\n"
    "39999999\tTrần Nguyễn Bình\t\n";
// The same lines by rising local number, as a dump gives them. Whoever changes one of the two
// texts must change the other with it, and also the tests that count entries or spell out names.
const char kSortedTsv[] =
    "30000001\tĐặng Thị Ngọc\t12 Lê Lợi\n"
    "38251234\tNguyễn Văn An\t25 Hàng Bài, Q. Hoàn Kiếm\n"
    "39999999\tTrần Nguyễn Bình\t\n";

TEST_F(Kestreldir, RefusesBadCommandLinesWithOneLineAndStatus2) {
  // Limits are tried just outside their range: page sizes 0 and 101, scale 0, time budget -1. The
  // resume forms are tried crosswise: 08:3 names an area and is refused for a single area, while a
  // bare 3 names none and is refused when the search covers all of them.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"lookup"},
      {"lookup", "1", "2"},
      {"search", "--area", "4"},
      {"search", "x"},
      {"search", "--area", "4", "--row", "0", "x"},
      {"search", "--area", "4", "--page-size", "101", "x"},
      {"search", "--area", "4", "--page-size", "0", "x"},
      {"search", "--area", "4", "--time-budget", "-1", "x"},
      {"search", "--area", "99", "x"},
      {"search", "--area", "4", std::string(100, 'a')},
      {"private"},
      {"private", "add", "--area", "4", "123456", "name"},
      {"private", "delete", "123456"},
      {"dump"},
      {"dump", "--area", "4", "--name"},
      {"sample", "--scale", "0"},
      {"lookup", "--page-size", "5", "0438251234"},
      {"build", "--area", "4", "--scale", "2"},
      {"--page-size"},
      {"lookup", "--fold", "0438251234"},
      {"dump", "--area", "all"},
      {"search", "--area", "4", "--resume", "08:3", "x"},
      {"search", "--area", "all", "--resume", "3", "x"},
      {"search", "--area", "all", "--resume", "99:3", "x"},
      {"search", "--area", "all", "--resume", "08:x", "x"},
      // An argument with a line break or an escape is shown, not played.
      {"\n\xf5"},
      {"search", "--page-size", "1\n2", "x"},
      {"lookup", "--area", "\x1b[2J"},
  };
  for (const auto& args : cases) {
    ToolRun r = run(args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(r.err.rfind("kestreldir: ", 0), 0u) << r.err;
    // The first line break must be the last byte, so the message is exactly one line. For an empty
    // message both sides would be npos and this check would hold, which is why the check of the
    // prefix above is needed beside it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  }
}

TEST_F(Kestreldir, RefusalsSayWhyAndRangeErrorsNameTheRange) {
  // The private numbers show which rule speaks first. 99999999999 has 11 digits and passes the
  // length rule, then fails to fit in 32 bits; 123456789012 has 12 and is refused for its length.
  // 000000 is long enough but its value is too low. In 043825 the length is that of the local
  // part: without 04 only 3825 is left, four digits.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"search", "--area", "4", "--time-budget", "99999999999", "x"},
       "--time-budget: 99999999999 is above the largest budget, 1000000 seconds"},
      {{"search", "--area", "4", "--time-budget=-1", "x"}, "--time-budget: -1 is below the smallest budget, 0 seconds"},
      {{"search", "--area", "4", "--resume", "99999999999", "x"},
       "--resume: 99999999999 is above the largest entry index, 2147483647"},
      {{"search", "--area", "4", "--page-size", "101", "x"}, "--page-size: 101 is above the largest page size, 100"},
      {{"search", "--area", "4", "--page-size", "ten", "x"}, "--page-size: 'ten' is not a number"},
      {{"search", "--row", "63", "x"}, "--row: 63 is above the largest row, 62"},
      {{"sample", "--scale", "0"}, "--scale: 0 is below the smallest scale, 1"},
      {{"search", "--area", "99999999999", "x"}, "--area: 99999999999 is no known area code"},
      // A value that is itself an option is taken for a forgotten value.
      {{"--data", "--json", "areas"}, "--data needs a value, and '--json' is an option"},
      {{"search", "--area", "--name", "x"}, "--area needs a value, and '--name' is an option"},
      {{"private", "add", "--area", "4", "04382500a0", "A", "B"}, "invalid number (the number has letters)"},
      {{"private", "add", "--area", "4", "38-250", "A", "B"},
       "invalid number (the number has characters other than digits)"},
      {{"private", "add", "--area", "4", "12345", "A", "B"}, "invalid number (shorter than 6 digits)"},
      {{"private", "add", "--area", "4", "000000", "A", "B"}, "invalid number (below 99999)"},
      {{"private", "add", "--area", "4", "99999999999", "A", "B"}, "invalid number (does not fit in 32 bits)"},
      {{"private", "add", "--area", "4", "123456789012", "A", "B"}, "invalid number (longer than 11 digits)"},
      {{"private", "add", "043825", "A", "B"}, "invalid number (shorter than 6 digits)"},
      {{"private", "add", "0912345678", "A", "B"}, "invalid number (no known area code in 0912345678"},
      {{"private", "delete", "--area", "4", "99999999999"}, "invalid number (does not fit in 32 bits)"},
      // A full number under --area would be stored where no lookup finds it.
      {{"private", "add", "--area", "4", "0438250000", "A", "B"},
       "invalid number (0438250000 begins with the trunk and the area code 04: give the local number 38250000 "
       "with --area, or the full number without it)"},
  };
  for (const Case& c : cases) {
    ToolRun r = run(c.args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c.args);
    // Searching backwards from position 0 can match only at the start, so this compares a prefix.
    // The expected texts may stop early: the one for 0912345678 ends before the closing bracket,
    // and whatever the tool adds after it is free to change.
    EXPECT_EQ(r.err.rfind("kestreldir: " + c.err, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  // Several of the cases were private adds, and the store's file comes into being with the first
  // entry stored. Its absence shows that the numbers were refused before anything was written.
  EXPECT_FALSE(folder_.exists("UserData.dat"));
}

// A full number is split into area code and local number before it is stored: 0438250000 becomes
// 04 and 38250000, +842103812345 becomes 0210 and 3812345. An entry can therefore be added in one
// spelling and found, refused as a duplicate or deleted in another.
TEST_F(Kestreldir, PrivateNumbersWithoutAreaAreFullNumbersAsLookupReadsThem) {
  ASSERT_EQ(run({"private", "add", "0438250000", "Chị Mai", "Tràng Tiền"}).status, 0);
  ASSERT_EQ(run({"private", "add", "+842103812345", "Anh Hà", ""}).status, 0);
  EXPECT_EQ(run({"private", "add", "--area", "4", "38250000", "B", ""}).err,
            "kestreldir: the number is there already: delete it first\n");
  EXPECT_EQ(run({"private", "list"}).out, "04 38250000  Chị Mai  |  Tràng Tiền\n0210 3812345  Anh Hà  |  \n");
  // No directory was built in this test, so the answer can come only from the private store. A
  // private subscriber is found even where the area has no data files.
  ToolRun found = run({"--json", "lookup", "0438250000"});
  EXPECT_NE(found.out.find("\"private\": true, \"name\": \"Chị Mai\""), std::string::npos) << found.out;
  EXPECT_EQ(run({"private", "delete", "02103812345"}).out, "removed 1 entry of 0210 3812345\n");
  EXPECT_EQ(run({"private", "delete", "--area", "4", "38250000"}).out, "removed 1 entry of 04 38250000\n");
}

// Private matches come from the whole private store whatever area is searched: the subscriber
// under 08 heads a search of area 4. The continued search must bring that match once, although a
// page asked for by itself with --resume carries it too.
TEST_F(Kestreldir, SearchAllPrintsEachSubscriberOnce) {
  ASSERT_EQ(run({"build", "--area", "4"}, kTsv).status, 0);
  ASSERT_EQ(run({"private", "add", "0899999999", "Nguyễn Riêng", ""}).status, 0);
  ToolRun text = run({"search", "--area", "4", "--page-size", "1", "--all", "nguyễn"});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out,
            "08 99999999  Nguyễn Riêng  |  \n"
            "04 38251234  Nguyễn Văn An  |  25 Hàng Bài, Q. Hoàn Kiếm\n"
            "04 39999999  Trần Nguyễn Bình  |  \n"
            "-- 3 results in all; end of the directory\n");
  // The private match fills the first page alone; the later pages bring only directory entries,
  // and a page left with none is not printed, unless it is the last.
  ToolRun json = run({"--json", "search", "--area", "4", "--page-size", "1", "--all", "nguyễn"});
  // With a page size of 1 there are three pages and so three lines of JSON: the private match
  // alone, then An, then Bình. A fourth line would mean that an empty page was printed or a match
  // repeated.
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 3) << json.out;
  EXPECT_EQ(json.out.find("Nguyễn Riêng"), json.out.rfind("Nguyễn Riêng")) << json.out;
  EXPECT_NE(json.out.find("\"count\": 1, \"resumeIndex\": -1, \"records\": [{\"areaCode\": 4, \"code\": \"04\", \"localNumber\": 39999999"),
            std::string::npos)
      << json.out;
  // A single page still carries its private matches.
  EXPECT_NE(run({"search", "--area", "4", "--resume", "2", "nguyễn"}).out.find("Nguyễn Riêng"), std::string::npos);
}

// The page and the listing reach their text by different ways, so the same odd records go through
// both and the lines must agree byte for byte. The records are stored through DirectoryWriter,
// since a build from text could not carry bytes such as zero.
TEST_F(Kestreldir, AListingWritesEachRecordAsAPageOfItDoes) {
  // The records as their TCVN3 bytes: every byte value, zero bytes (a field's text ends there),
  // the separator missing, twice, first or last, and the longest record.
  std::string everyLow = "Kim ";
  for (int b = 1; b < 0x80; ++b) everyLow += static_cast<char>(b);
  std::string everyHigh = "Kim ";
  for (int b = 0x80; b < 0x100; ++b) everyHigh += static_cast<char>(b);
  // Each record holds "Kim" in its name or its address, so a search of both fields must find them
  // all; the one that begins with the separator \xA0 has no name and is found by its address
  // alone. The third is made with an explicit length to keep its zero bytes, and its literal is
  // split so that the digits after \xA0 are not read as part of the escape. The last takes 4 + 100
  // + 1 + 94 = 199 bytes, the longest a record may be.
  const std::vector<std::string> records = {
      everyLow,
      everyHigh,
      std::string("Kim\0hidden\xA0" "12 Kim M\xE3\0tail", 22),
      "Kim only a name",
      "Kim\xA0x\xA0y",
      "Kim\xA0",
      "\xA0Kim street",
      "Kim " + std::string(100, '\xB8') + "\xA0" + std::string(94, '\xAD'),
  };
  {
    DirectoryWriter writer(TestFolder::engine, 4);
    for (std::size_t r = 0; r < records.size(); ++r)
      ASSERT_EQ(writer.addRecord(static_cast<std::int32_t>(38250000 + r), records[r]), 1) << r;
    ASSERT_EQ(writer.commit(), 1);
  }
  // The plan changes what a line shows, since today's plan adds a column with the number's present
  // form. The agreement of page and listing is therefore checked under each plan.
  for (std::string plan : {"parts", "today"}) {
    // One page makes its records, the listing its lines straight from the bytes.
    ToolRun page = run({"--plan", plan, "search", "--area", "4", "--name", "--address", "kim"});
    ToolRun listing = run({"--plan", plan, "search", "--area", "4", "--name", "--address", "--all", "kim"});
    ASSERT_EQ(page.status, 0) << page.err;
    ASSERT_EQ(listing.status, 0) << listing.err;
    // The closing line that begins with "-- " is cut off before comparing, because a single page
    // and a whole listing word it differently.
    const std::string lines = page.out.substr(0, page.out.rfind("-- "));
    // Ensures that the single page held every record, so that the comparison below covers them
    // all. The count also shows that no line break byte from the low record reached the output, as
    // it would have added a line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), static_cast<long>(records.size())) << page.out;
    EXPECT_EQ(listing.out.substr(0, listing.out.rfind("-- ")), lines) << plan;
  }
}

TEST_F(Kestreldir, VersionAndShortHelp) {
  // The expected text is put together from the same macros that the build hands to this test, so a
  // new version number needs no change here.
  ToolRun version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kestreldir " KCB_VERSION "\n" KCB_LICENSE_NOTICE "\n");
  ToolRun help = run({"search", "-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, run({"search", "--help"}).out);
  EXPECT_NE(run({"-h"}).out.find("--version"), std::string::npos);
}

TEST_F(Kestreldir, HelpForTheToolAndEveryCommand) {
  // The empty string stands for the tool without a command. For the others the help must also
  // contain the command's name, which tells a command's own help from a text that begins with the
  // same usage words.
  for (std::string command : {"", "lookup", "search", "areas", "private", "build", "dump", "sample"}) {
    std::vector<std::string> args;
    if (!command.empty()) args.push_back(command);
    args.push_back("--help");
    ToolRun r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: kestreldir", 0), 0u) << command;
    if (!command.empty()) {
      EXPECT_NE(r.out.find(command), std::string::npos);
    }
  }
}

TEST_F(Kestreldir, BuildThenLookupSearchAndDumpGiveTheInputBack) {
  // The input begins with a UTF-8 byte order mark, as some editors write it. It has to be skipped:
  // kept, it would stand before the digits of 38251234 and the first line would have no valid
  // local number. The area is given as 04 here and as 4 in the dump, and both mean the same one.
  ToolRun built = run({"build", "--area", "04"}, std::string("\xEF\xBB\xBF") + kTsv);
  ASSERT_EQ(built.status, 0) << built.err;

  ToolRun dump = run({"dump", "--area", "4"});
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.out, kSortedTsv);
  // The dump builds back to a directory with the same dump.
  ASSERT_EQ(run({"build", "--area", "4"}, dump.out).status, 0);
  // Input already in order must come out unchanged, so that a dump can serve as a copy of the
  // directory: dump, build and dump again give the same bytes.
  EXPECT_EQ(run({"dump", "--area", "4"}).out, kSortedTsv);

  // The country code takes the place of the trunk 0: +84438251234 is 0438251234, area 4 and local
  // number 38251234. The answer repeats the number as it was typed, not in a normal form.
  ToolRun found = run({"--json", "lookup", "+84438251234"});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.out,
            "{\"number\": \"+84438251234\", \"row\": 0, \"areaCode\": 4, \"code\": \"04\", \"localNumber\": 38251234, "
            "\"province\": \"Thành phố Hà Nội\", \"found\": true, \"private\": false, \"name\": \"Nguyễn Văn An\", "
            "\"address\": \"25 Hàng Bài, Q. Hoàn Kiếm\"}\n");

  // In JSON a continued search prints one object for each page, on a line of its own. The first
  // page takes entry 1 and says that the next begins at entry 2; the last has resumeIndex -1, for
  // there is nothing more to ask for. Entry 0 does not match and shows only in the indexes.
  ToolRun page = run({"--json", "search", "--area", "4", "--page-size", "1", "--all", "nguyễn"});
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.out,
            "{\"result\": 1, \"count\": 1, \"resumeIndex\": 2, \"records\": [{\"areaCode\": 4, \"code\": \"04\", \"localNumber\": "
            "38251234, \"name\": \"Nguyễn Văn An\", \"address\": \"25 Hàng Bài, Q. Hoàn Kiếm\"}]}\n"
            "{\"result\": 1, \"count\": 1, \"resumeIndex\": -1, \"records\": [{\"areaCode\": 4, \"code\": \"04\", \"localNumber\": "
            "39999999, \"name\": \"Trần Nguyễn Bình\", \"address\": \"\"}]}\n");
  ToolRun resumed = run({"--json", "search", "--area", "4", "--resume", "2", "nguyễn"});
  EXPECT_NE(resumed.out.find("\"count\": 1, \"resumeIndex\": -1, \"records\": [{\"areaCode\": 4, \"code\": \"04\", \"localNumber\": 39999999"),
            std::string::npos)
      << resumed.out;
  // "nguyễn" with its marks as combining characters.
  ToolRun decomposed = run({"--json", "search", "--area", "4", "--page-size", "5", "nguye\xCC\x82\xCC\x83n"});
  EXPECT_NE(decomposed.out.find("\"count\": 2,"), std::string::npos) << decomposed.out;
  // A row is another way to name an area: row 0 is the one with area code 4. The keyword in
  // capitals also shows that case does not count, marks included: LÊ LỢI finds 12 Lê Lợi.
  ToolRun byRow = run({"--json", "search", "--row", "0", "--address", "LÊ LỢI"});
  EXPECT_NE(byRow.out.find("\"count\": 1, \"resumeIndex\": -1"), std::string::npos) << byRow.out;

  ToolRun areas = run({"--json", "areas"});
  EXPECT_NE(areas.out.find("{\"row\": 0, \"areaCode\": 4, \"code\": \"04\", \"name\": \"Thành phố Hà Nội\", \"data\": true, "
                           "\"entries\": 3}"),
            std::string::npos);
  // The closing bracket in the expected text makes row 62 the last of the table, and it is the
  // largest row that --row takes. Areas without files are listed as well, with data false and no
  // entries.
  EXPECT_NE(areas.out.find("{\"row\": 62, \"areaCode\": 781, \"code\": \"0781\", \"name\": \"Bạc Liêu\", \"data\": false, "
                           "\"entries\": 0}\n]"),
            std::string::npos);
}

TEST_F(Kestreldir, LookupStatusTellsFoundNotFoundAndMissingData) {
  ASSERT_EQ(run({"build", "--area", "4"}, kTsv).status, 0);
  // Three outcomes a script can tell apart: 0 for found, 1 for a number that is not there or
  // cannot exist, 2 when the data to answer from is missing. 0838225678 gets 2 because area 8 was
  // never built here, and the message must name the file that was looked for.
  struct Case {
    std::string number;
    int status;
    std::string json;
  } cases[] = {
      {"0438251234", 0, "\"found\": true"},
      {"0438251235", 1, "\"localNumber\": 38251235, \"province\": \"Thành phố Hà Nội\", \"found\": false, "
                        "\"private\": false, \"reason\": \"not in the directory\"}"},
      {"04999999999999", 1, "\"row\": -1, \"found\": false, \"reason\": \"the local number does not fit in 32 bits\"}"},
      {"0912345678", 1, "{\"number\": \"0912345678\", \"row\": -1, \"found\": false, \"reason\": \"no known area code\"}\n"},
      {"0838225678", 2, "\"found\": false"},
  };
  for (const Case& c : cases) {
    ToolRun r = run({"--json", "lookup", c.number});
    EXPECT_EQ(r.status, c.status) << c.number;
    EXPECT_NE(r.out.find(c.json), std::string::npos) << r.out;
  }
  EXPECT_NE(run({"lookup", "0838225678"}).err.find("A08.idx"), std::string::npos);
  EXPECT_EQ(run({"search", "--area", "8", "x"}).status, 2);
}

TEST_F(Kestreldir, BuildRefusesBadLinesNamingThemAndWritesNothing) {
  struct Case {
    std::string input;
    std::string error;
  } cases[] = {
      {"1\tA\tx\nabc\tB\ty\n", "line 2: 'abc' is not a local number"},
      {"1\tA\tx\n2\tB\n", "line 2: expected three fields"},
      {"1\tA\tx\n\n3\tB\ty\n1\tC\tz\n", "line 4: number 1 is already on line 1"},
      {"1\tA\tx\n2\tZoë\ty\n", "line 2: character 'ë' (U+00EB) has no TCVN3 byte"},
      {"1\tA\u202Eb\tx\n", "line 1: character U+202E has no TCVN3 byte"},
      {"1\tA\tx\xC2\x9B\n", "line 1: character U+009B has no TCVN3 byte"},
      {"1\t" + std::string(150, 'a') + "\t" + std::string(49, 'b') + "\n", "line 1: name and address take 200 bytes"},
      {"1\tA\t\xC3\n", "line 1: not valid UTF-8"},
      {"99999999999\tA\tx\n", "line 1: '99999999999' is not a local number"},
      {"1\tA\tx\n" + std::string(20000, 'a') + "\n", "line 2: longer than 16384 bytes"},
  };
  for (const Case& c : cases) {
    ToolRun r = run({"build", "--area", "8"}, c.input);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_FALSE(folder_.exists("A08.idx"));
    EXPECT_FALSE(folder_.exists("A08.vns"));
  }
}

TEST_F(Kestreldir, PrivateSubscribersFollowTheEditorsRules) {
  // The cases run in order on one store and build on each other: the second delete fails only
  // because the first one succeeded. The length rule looks at the digits and the other rules at
  // the value, so 099999 passes with six digits and is stored as 99999, while 99999 itself is
  // refused as too short. An empty expected text matches any output, so such a column checks
  // nothing.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"add", "--area", "4", "12345", "A", "B"}, 2, "", "invalid number"},
      {{"add", "--area", "4", "000000", "A", "B"}, 2, "", "invalid number"},
      {{"add", "--area", "4", "12345a", "A", "B"}, 2, "", "invalid number"},
      {{"add", "--area", "4", "099999", "Chị Hà", "Phố Huế"}, 0, "updated\n", ""},
      {{"add", "--area", "4", "99999", "A", "B"}, 2, "", "invalid number"},
      {{"add", "--area", "23", "0099999", "Lai Châu", ""}, 1, "", "the number is there already: delete it first"},
      {{"add", "--area", "4", "012345678", "Anh Nam", ""}, 0, "updated\n", ""},
      {{"add", "--area", "8", "012345678", "Anh Nam", ""}, 0, "updated\n", ""},
      // "Chị Hà" with its marks as combining characters is stored composed.
      {{"add", "--area", "8", "100000", "Chi\xCC\xA3 Ha\xCC\x80", ""}, 0, "updated\n", ""},
      {{"add", "--area", "4", "100000", std::string(150, 'a'), std::string(49, 'b')}, 2, "", "more than 198"},
      {{"add", "--area", "4", "100000", "a\tb", ""}, 2, "", "tabs"},
      {{"delete", "--area", "8", "12345678"}, 0, "removed 1 entry", ""},
      {{"delete", "--area", "8", "12345678"}, 1, "no private subscriber", ""},
  };
  // The two rows of code 23 are one area: the first add goes under code 23 too.
  ASSERT_EQ(run({"private", "add", "--area", "23", "99999", "Điện Biên", ""}).status, 2);
  // The entry that the later case 0099999 under area 23 has to collide with: both spellings give
  // the value 99999. The same value under area 4 is no duplicate, since an entry is known by area
  // code and number together.
  ASSERT_EQ(run({"private", "add", "--area", "23", "099999", "Điện Biên", ""}).status, 0);
  for (const Case& c : cases) {
    std::vector<std::string> args = {"private"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ToolRun r = run(args);
    EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args) << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }

  // The list keeps the order in which the entries were added. 12345678 is left under area 4 only,
  // for the delete named area 8: the same local number under two codes makes two entries, and
  // removing one leaves the other alone.
  ToolRun list = run({"--json", "private", "list"});
  EXPECT_EQ(list.out,
            "[\n  {\"areaCode\": 23, \"code\": \"023\", \"localNumber\": 99999, \"name\": \"Điện Biên\", \"address\": \"\"},\n"
            "  {\"areaCode\": 4, \"code\": \"04\", \"localNumber\": 99999, \"name\": \"Chị Hà\", \"address\": \"Phố Huế\"},\n"
            "  {\"areaCode\": 4, \"code\": \"04\", \"localNumber\": 12345678, \"name\": \"Anh Nam\", \"address\": \"\"},\n"
            "  {\"areaCode\": 8, \"code\": \"08\", \"localNumber\": 100000, \"name\": \"Chị Hà\", \"address\": \"\"}\n]\n");
  ToolRun privateLookup = run({"--json", "lookup", "04099999"});
  EXPECT_EQ(privateLookup.status, 0);
  EXPECT_NE(privateLookup.out.find("\"found\": true, \"private\": true, \"name\": \"Chị Hà\""), std::string::npos);
}

TEST_F(Kestreldir, DamagedFilesGiveCleanAnswers) {
  // An index entry is three 32-bit numbers, low byte first: local number, position and length of
  // the record. This one says number 1, 0xF0 = 240 and 5 bytes, in a record file that is only 5
  // bytes long. The explicit length of 12 is needed because a literal would otherwise end at its
  // first zero byte.
  std::string entryPastEnd("\x01\0\0\0\xF0\0\0\0\x05\0\0\0", 12);
  // Number 2 at position 0 with a length of 0xFF = 255, more than the 199 bytes a record may take.
  // The two bytes appended after this entry below are the start of a third one that is never
  // completed.
  std::string entryTooLong("\x02\0\0\0\0\0\0\0\xFF\0\0\0", 12);
  folder_.write("A04.idx", entryPastEnd + entryTooLong + "\x07\x07");
  folder_.write("A04.vns", "short");
  folder_.write("UserData.dat", std::string(412 + 14, '\x41'));

  ToolRun dump = run({"dump", "--area", "4"});
  EXPECT_EQ(dump.status, 2);
  // Each damaged entry is named, then counted.
  const std::string records = (folder_.path() / "A04.vns").string();
  const std::string cutShort = (folder_.path() / "A04.idx").string() + ": the last entry is cut short, 2 of 12 bytes (left out)\n";
  EXPECT_EQ(dump.err, "kestreldir: " + records + ": entry 0 (local number 1) points to 5 bytes at 240, which the file "
                      "does not hold whole\nkestreldir: " + records + ": entry 1 (local number 2) gives a record of 255 "
                      "bytes, more than 199\nkestreldir: " + cutShort + "kestreldir: " + records +
                      ": 2 of 2 entries damaged\n");
  // 0401 and 0402 are area 04 with the local numbers 1 and 2, the damaged entries. Such a lookup
  // ends with 2 and not with 1: the number is in the index, only its record cannot be read, so
  // "not found" would be a wrong answer.
  for (const char* number : {"0401", "0402"}) {
    ToolRun lookup = run({"lookup", number});
    EXPECT_EQ(lookup.status, 2) << number;
    EXPECT_NE(lookup.err.find(records + ": entry "), std::string::npos) << lookup.err;
  }
  // A list names the damage as one lookup does, once for the file.
  ToolRun batch = run({"lookup", "-"}, "0401\n0402\n0401\n");
  EXPECT_EQ(batch.status, 2);
  EXPECT_EQ(batch.err, "kestreldir: " + cutShort + "kestreldir: " + records +
                           ": entry 0 (local number 1) points to 5 bytes at 240, which the file does not hold whole\n");
  // The search skips them and names them.
  ToolRun search = run({"search", "--area", "4", "--all", "a"});
  EXPECT_EQ(search.status, 2);
  // The first line is left out of the comparison. What follows must be the message for entry 1 and
  // then the count, so the search went on past the first damaged entry instead of stopping there.
  EXPECT_EQ(search.err.substr(search.err.find('\n') + 1),
            "kestreldir: " + records + ": entry 1 (local number 2) gives a record of 255 bytes, more than 199\n"
            "kestreldir: " + records + ": 2 damaged entries skipped by the search\n");
  ToolRun list = run({"--json", "private", "list"});
  EXPECT_EQ(list.status, 0);
  // A whole entry and a remnant of one head and one text unit, taken as the store takes it,
  // and named.
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '{'), 2) << list.out;
  EXPECT_EQ(list.err, "kestreldir: " + (folder_.path() / "UserData.dat").string() +
                          ": the last entry is cut short, 14 of 412 bytes (listed with the rest as zeros)\n");
  // The index is counted in whole entries: both damaged ones count, the two stray bytes do not.
  EXPECT_NE(run({"--json", "areas"}).out.find("\"entries\": 2}"), std::string::npos);
}

// One flipped bit in a local number sends the binary search astray from its neighbours; a
// cut inside an entry drops it. Both are named wherever the index is read.
TEST_F(Kestreldir, AnIndexOutOfOrderOrCutInsideAnEntryIsNamed) {
  std::string tsv;
  for (int i = 0; i < 30; ++i) tsv += std::to_string(30000000 + i) + "\tTên " + std::to_string(i) + "\t\n";
  ASSERT_EQ(run({"build", "--area", "4"}, tsv).status, 0);
  std::string index = folder_.read("A04.idx");
  // The byte changed is the highest of the entry's number, so 30000014 grows by 0x40000000 =
  // 1073741824 and becomes 1103741838, the number that the message below has to give.
  index[12 * 14 + 3] ^= 0x40;  // entry 14, the first probe, now holds a number beyond every other
  folder_.write("A04.idx", index);
  const std::string name = (folder_.path() / "A04.idx").string();
  // Only one entry counts as out of order, though fifteen follow the raised number: each entry is
  // compared with the one just before it, so 15 is below 14, but 16 is above 15 again.
  const std::string outOfOrder = "kestreldir: " + name + ": 1 entry out of order, the first entry 15 (local number "
                                 "30000015) comes after local number 1103741838; lookups may miss the numbers around them\n";
  // 30000020 is in the index, behind the changed entry. The search meets 1103741838 at its first
  // probe, takes the wanted number to lie before it and turns to the wrong half. The miss must
  // therefore be reported as damage, status 2, and not as a number that does not exist.
  ToolRun missed = run({"lookup", "0430000020"});
  EXPECT_EQ(missed.status, 2);
  EXPECT_EQ(missed.err, outOfOrder);
  // Three lookups in one run read the same index, and the warning still comes once, just as in the
  // run for a single number.
  ToolRun batch = run({"lookup", "-"}, "0430000001\n0430000020\n0430000021\n");
  EXPECT_EQ(batch.status, 2);
  EXPECT_EQ(batch.err, outOfOrder);
  ToolRun dump = run({"dump", "--area", "4"});
  EXPECT_EQ(dump.status, 2);
  EXPECT_EQ(dump.err, outOfOrder);
  // 29 whole entries and 5 bytes of the thirtieth are kept, 353 bytes in all. The changed entry is
  // still among them, so both kinds of damage must be named, the cut first. The number that was
  // lost is 30000029, which the last lookup of this test asks for.
  folder_.write("A04.idx", index.substr(0, 12 * 29 + 5));
  const std::string cut = "kestreldir: " + name + ": the last entry is cut short, 5 of 12 bytes (left out)\n";
  ToolRun areas = run({"areas"});
  EXPECT_EQ(areas.status, 2);
  EXPECT_EQ(areas.err, cut + outOfOrder);
  ToolRun last = run({"lookup", "0430000029"});
  EXPECT_EQ(last.status, 2);
  EXPECT_EQ(last.err, cut + outOfOrder);
}

TEST_F(Kestreldir, ControlCharactersFromFilesNeverReachTheTerminal) {
  // A private entry whose name holds an escape sequence and a carriage return, and whose
  // address holds a C1 control.
  std::u16string text = u"A\x1B[2J\rB\tC\x9B\u202E\u2066\u2028\u2029";
  // The head of an entry in the private store, 12 bytes with the low byte first: 40 42 0F 00 is
  // 0x0F4240 = 1000000, the local number. The file is put together by hand because private add
  // refuses such text.
  std::string entry("\x04\0\0\0\x40\x42\x0F\0\x04\0\0\0", 12);
  for (char16_t c : text) entry += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  // An entry has a fixed size of 412 bytes, the head and 200 units of UTF-16 text. Filling up with
  // zeros makes this a whole entry; without it the tool would warn of one that is cut short.
  entry.resize(412, '\0');
  folder_.write("UserData.dat", entry);

  const std::string replacement = "\xEF\xBF\xBD";
  ToolRun list = run({"private", "list"});
  // Each harmful character gives one replacement character, so the text keeps its length and the
  // rest of the escape sequence stays as plain "[2J". The address shows five of them: the C1
  // control, two that steer writing direction, and the line and paragraph separators.
  EXPECT_EQ(list.out, "04 1000000  A" + replacement + "[2J" + replacement + "B  |  C" + replacement + replacement +
                          replacement + replacement + replacement + "\n");
  ToolRun found = run({"lookup", "041000000"});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.out.find_first_of("\x1B\r"), std::string::npos) << found.out;
  EXPECT_NE(found.out.find("A" + replacement + "[2J"), std::string::npos) << found.out;
  // So do the numbers of a list read by lookup -, echoed before each answer.
  ToolRun listed = run({"lookup", "-"}, "041000000\x1B[2J\n\x1B]0;title\x07\nC\xC2\x9B\n");
  EXPECT_EQ(listed.out.find_first_of("\x1B\x07"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("\xC2\x9B"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("041000000" + replacement + "[2J: "), std::string::npos) << listed.out;
  EXPECT_EQ(run({"lookup", "04\x1B[2J"}).out.find('\x1B'), std::string::npos);
  // JSON keeps the text exactly, escaped.
  ToolRun json = run({"--json", "private", "list"});
  // In JSON nothing may be lost. The escape and the carriage return are written as JSON escapes,
  // as the format demands for characters below U+0020. The others in the address are allowed in a
  // JSON string and pass through as they are.
  EXPECT_NE(json.out.find("\"name\": \"A\\u001b[2J\\rB\""), std::string::npos);
  EXPECT_NE(json.out.find("\"C\xC2\x9B\u202E\u2066\u2028\u2029\""), std::string::npos) << json.out;
}

TEST_F(Kestreldir, PrivateAddRefusesControlsAndLineBreaksOfEveryKind) {
  // Several of these take two or three bytes in UTF-8, such as U+0085 as C2 85 and U+2028 as E2 80
  // A8, so a test of single bytes below 0x20 would not find them. The literals are split before a
  // B or a 2 because these would otherwise be read as further hex digits.
  for (const char* text : {"A\tB", "A\nB", "A\x7F", "A\xC2\x85" "B", "A\xC2\x9B" "2J", "A\xC2\x80", "A\xE2\x80\xA8" "B",
                           "A\xE2\x80\xA9" "B"}) {
    ToolRun add = run({"private", "add", "--area", "4", "38250001", text, ""});
    EXPECT_EQ(add.status, 2) << text;
    EXPECT_EQ(add.err, "kestreldir: private add: name and address may not hold tabs, line breaks or control characters\n");
    add = run({"private", "add", "--area", "4", "38250001", "A", text});
    EXPECT_EQ(add.status, 2) << text;
  }
  EXPECT_FALSE(folder_.exists("UserData.dat"));
}

// A lone surrogate has no UTF-8 form: JSON escapes it, as JSON allows, rather than put a
// replacement character in its place.
TEST_F(Kestreldir, JsonEscapesLoneSurrogates) {
  // The name has a high surrogate with no low one after it, the address a low one with no high one
  // before it, and then a true pair, D83D DE00. Only the lone ones are escaped: the pair is one
  // character, U+1F600, and comes out as its four UTF-8 bytes.
  std::u16string text = u"A\xD800" u"B\tC\xDC01\xD83D\xDE00";
  std::string entry("\x04\0\0\0\x40\x42\x0F\0\x04\0\0\0", 12);
  for (char16_t c : text) entry += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  entry.resize(412, '\0');
  folder_.write("UserData.dat", entry);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--json", "private", "list"}, {"--json", "lookup", "041000000"}}) {
    ToolRun json = run(args);
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("\"name\": \"A\\ud800B\", \"address\": \"C\\udc01\xF0\x9F\x98\x80\""), std::string::npos)
        << json.out;
  }
}

TEST_F(Kestreldir, ArgumentsThatAreNotUtf8AreRefusedNotStored) {
  // Three ways to be invalid: a lead byte with another argument after it, a lead byte alone, and
  // 0xFF, which UTF-8 never uses. Each command that takes text has to refuse it by itself, before
  // the text is compared or stored.
  const std::vector<std::vector<std::string>> cases = {
      {"private", "add", "--area", "4", "100000", "Chi\xE1", "x"},
      {"search", "--area", "4", "\xC3"},
      {"lookup", "04\xFF"},
  };
  for (const auto& args : cases) {
    ToolRun r = run(args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("is not valid UTF-8"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(folder_.exists("UserData.dat"));
}

TEST_F(Kestreldir, DataFilesSpelledInAnotherCaseAreTheArea) {
  ASSERT_EQ(run({"build", "--area", "4"}, kTsv).status, 0);
  // On a file system that tells case apart these are other names, so opening A04.idx directly
  // would fail. The files have to be found by comparing names without regard to case.
  std::filesystem::rename(folder_.path() / "A04.idx", folder_.path() / "a04.IDX");
  std::filesystem::rename(folder_.path() / "A04.vns", folder_.path() / "A04.VNS");
  EXPECT_EQ(run({"lookup", "0438251234"}).status, 0);
  EXPECT_NE(run({"--json", "areas"}).out.find("\"code\": \"04\", \"name\": \"Thành phố Hà Nội\", \"data\": true"),
            std::string::npos);
  // A rebuild replaces the files under their own names.
  ASSERT_EQ(run({"build", "--area", "4"}, kSortedTsv).status, 0);
  // The rebuild wrote over a04.IDX and A04.VNS and kept the old pair beside them as .bak. A fresh
  // A04.idx in this list would mean two spellings of one file in the folder, with no telling which
  // of them a reader would open.
  EXPECT_EQ(folder_.listing(), ".err .in .lock .out A04.VNS A04.VNS.bak a04.IDX a04.IDX.bak ");
}

TEST_F(Kestreldir, DataFolderThatIsMissingOrAFileIsNamed) {
  folder_.write("plain", "x");
  // The folder is part of the case, so run is told to leave out its own --data. Only sample may
  // create a folder; a lookup in one that is absent gets the advice to run sample. The last case
  // cannot be created because its parent is an ordinary file.
  struct Case {
    std::string folder;
    std::vector<std::string> command;
    std::string reason;
  } cases[] = {
      {(folder_.path() / "absent").string(), {"lookup", "0438251234"},
       "no such folder; kestreldir --data DIR sample lays the sample directory there"},
      {(folder_.path() / "plain").string(), {"areas"}, "not a folder"},
      {(folder_.path() / "plain").string(), {"sample"}, "not a folder"},
      {(folder_.path() / "plain" / "sub").string(), {"sample"}, "cannot be created"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--data", c.folder};
    args.insert(args.end(), c.command.begin(), c.command.end());
    ToolRun r = run(args, "", false);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kestreldir: data folder " + c.folder + ": " + c.reason + "\n");
  }
}

TEST_F(Kestreldir, OutputThatCannotBeWrittenIsAnError) {
  ASSERT_EQ(run({"build", "--area", "4"}, kTsv).status, 0);
  // Writing to /dev/full always fails with "no space left". Short texts such as the version stay
  // in the output buffer until it is flushed, so the error shows only at the end: the tool has to
  // check the flush and not just the single writes. The command is put together here because run
  // sends the output to a file.
  for (const char* arguments : {"dump --area 4", "--version", "--help", "lookup --help"}) {
    std::string command = quoted(KESTRELDIR_PATH) + " --data " + quoted(folder_.path().string()) + " " + arguments +
                          " > /dev/full 2> " + quoted((folder_.path() / ".err").string());
    int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2) << arguments;
    EXPECT_EQ(folder_.read(".err"), "kestreldir: standard output: write error: No space left on device\n") << arguments;
  }
}

TEST_F(Kestreldir, BuildShowsItsProgressOnlyOnATerminal) {
  // Enough lines for the bar to be drawn once.
  std::string tsv;
  // Progress is reported at 65536 lines, so 70000 lines pass that mark once and do not reach its
  // double. With fewer lines the bar would never be drawn and the checks below would find nothing.
  for (int i = 0; i < 70000; ++i) tsv += std::to_string(30000000 + i) + "\tA\tB\n";
  folder_.write("big.tsv", tsv);
  // Made before the fork, so that the child has nothing to do but start the tool. If that fails it
  // ends with 127, which the check of the exit status below reports.
  const std::string data = folder_.path().string(), file = (folder_.path() / "big.tsv").string();

  int terminal = -1;
  pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl(KESTRELDIR_PATH, "kestreldir", "--data", data.c_str(), "build", "--area", "4", file.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string shown;
  char buffer[4096];
  // The output is read to its end before the child is waited for: a terminal holds only so much
  // unread output, and a child blocked on writing would never exit. Once the child's side is
  // closed, read gives 0 or, on Linux, an error, so the loop ends on both.
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(n));
  ::close(terminal);
  int raw = 0;
  ::waitpid(child, &raw, 0);
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0);
  EXPECT_NE(shown.find("\r[#"), std::string::npos) << shown;
  EXPECT_NE(shown.find("%  65536 lines"), std::string::npos) << shown;
  // The bar is wiped before the result is written.
  EXPECT_NE(shown.find("\r\033[Karea 04: 70000 subscribers written"), std::string::npos) << shown;

  // The same build with its messages going to a file. Nothing at all may be written there, neither
  // the bar nor the sequence that wipes it, so that logs stay readable.
  ToolRun piped = run({"build", "--area", "4", file});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
}

TEST_F(Kestreldir, DefaultDataFolderIsTheDevicesStorageCard) {
  ::setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
  // Without --data the tool has to find its folder from the environment variable set above, which
  // the shell and the tool inherit. It is unset again before the checks, so that later tests do
  // not see it. The sample command creates the whole chain of folders on the way.
  ToolRun r = run({"sample"}, "", false);
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(folder_.exists("kestrelcallerbox/device/Storage Card/KestrelCallerBox/DB/A04.idx"));
}

// Without marks: the keyword and the text folded, đ read as d; the plain search stays as it was.
TEST_F(Kestreldir, SearchWithoutMarks) {
  ASSERT_EQ(run({"build", "--area", "4"}, kTsv).status, 0);
  // The pair of "nguyen van an" with and without --fold shows that folding is never applied
  // unasked. Folding works on both sides, so a keyword with marks, Lê Lợi, and one without find
  // the same entry. A search that finds nothing ends with 1.
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> numbers;  // the local numbers found, in order
  } cases[] = {
      {{"--fold", "nguyen van an"}, {"38251234"}},
      {{"nguyen van an"}, {}},
      {{"--fold", "dang"}, {"30000001"}},
      {{"--fold", "ĐANG"}, {"30000001"}},
      {{"--fold", "--address", "Lê Lợi"}, {"30000001"}},
      {{"--fold", "--address", "le loi"}, {"30000001"}},
      {{"--fold", "nguyen"}, {"38251234", "39999999"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--json", "search", "--area", "4"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ToolRun r = run(args);
    EXPECT_EQ(r.status, c.numbers.empty() ? 1 : 0) << c.args.back();
    std::vector<std::string> found;
    // Collects the numbers in the order of the output. Each step finds the next key, moves past
    // its 15 characters and takes the text up to the comma; the next search begins after the key,
    // so the loop moves on and ends when no key is left.
    for (std::size_t at = 0; (at = r.out.find("\"localNumber\": ", at)) != std::string::npos;) {
      at += 15;
      found.push_back(r.out.substr(at, r.out.find(',', at) - at));
    }
    EXPECT_EQ(found, c.numbers) << c.args.back();
  }
}

// Every area at once: records with their area codes, a page running from one area into the
// next, and a resume token that names the area. Provinces that share code 023 search it once.
TEST_F(Kestreldir, SearchOfEveryArea) {
  ASSERT_EQ(run({"build", "--area", "4"}, kTsv).status, 0);
  ASSERT_EQ(run({"build", "--area", "8"}, "38225678\tTrần Thị Bích Ngọc\t42 Lê Lợi\n38290000\tAn\t\n").status, 0);
  ASSERT_EQ(run({"build", "--area", "23"}, "381234\tLò Văn Pọm\tNguyễn Trãi\n").status, 0);
  // An and Bình fill the page of two just as area 4 runs out, so the token points to the start of
  // the next area, 08:0, and not behind the last entry of area 4. Areas without files are passed
  // over: the status is 0, whereas a search of one such area by itself ends with 2.
  ToolRun first = run({"search", "--area", "all", "--name", "--address", "--page-size", "2", "nguyễn"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out,
            "04 38251234  Nguyễn Văn An  |  25 Hàng Bài, Q. Hoàn Kiếm\n"
            "04 39999999  Trần Nguyễn Bình  |  \n"
            "-- 2 results; the next page starts at entry 0 of area 08 (--resume 08:0)\n");
  // The token takes the area code with its leading zero. At the end of the last area the JSON has
  // -1 for both numbers and null for the token, so a caller can hand the resume field back as it
  // is until it is null.
  ToolRun next = run({"--json", "search", "--area", "all", "--address", "--resume", "023:0", "nguyễn"});
  EXPECT_EQ(next.out,
            "{\"result\": 1, \"count\": 1, \"resumeAreaCode\": -1, \"resumeIndex\": -1, \"resume\": null, "
            "\"records\": [{\"areaCode\": 23, \"code\": \"023\", \"localNumber\": 381234, \"name\": \"Lò Văn Pọm\", "
            "\"address\": \"Nguyễn Trãi\"}]}\n");
  ToolRun lelo = run({"search", "--area", "all", "--address", "--fold", "--all", "le loi"});
  EXPECT_EQ(lelo.out,
            "04 30000001  Đặng Thị Ngọc  |  12 Lê Lợi\n"
            "08 38225678  Trần Thị Bích Ngọc  |  42 Lê Lợi\n"
            "-- 2 results in all; end of the directory\n");
  EXPECT_EQ(run({"search", "--area", "all", "zzz"}).status, 1);
}

// Numbers from standard input, each answered as lookup answers it, in order.
TEST_F(Kestreldir, LookupOfManyNumbers) {
  ASSERT_EQ(run({"build", "--area", "4"}, kTsv).status, 0);
  ASSERT_EQ(run({"private", "add", "0438250000", "Chị Mai", "Tràng Tiền"}).status, 0);
  // A mix of outcomes: found in the directory, found as full international number, no area,
  // private, not in the directory, and one with a space inside. The two that are missing make the
  // status of the whole list 1.
  const std::vector<std::string> numbers = {"0438251234", "+84430000001", "0912345678",
                                            "0438250000", "0430000002",   "04 38251234"};
  std::string input = "# calls of the week\r\n\r\n";
  std::string text;
  std::string json;
  // The expected output is what single lookups print, one after the other, so the list form cannot
  // drift away from them. Each number is followed by a carriage return and by a line of blanks,
  // neither of which may show in the answers.
  for (const std::string& n : numbers) {
    input += n + "\r\n  \t\r\n";
    text += run({"lookup", n}).out;
    json += run({"--json", "lookup", n}).out;
  }
  ToolRun many = run({"lookup", "-"}, input);
  EXPECT_EQ(many.status, 1);
  EXPECT_EQ(many.out, text);
  // Without its last two bytes the input ends in a blank line that has no line break. The answers
  // must be the same as before.
  ToolRun manyJson = run({"--json", "lookup", "-"}, input.substr(0, input.size() - 2));
  EXPECT_EQ(manyJson.out, json);
  // Blank lines and comments are no numbers that could be missing.
  ToolRun found = run({"lookup", "-"}, "# list\n0438251234\n\n  # Mai\n0438250000\n  \n");
  EXPECT_EQ(found.out.find("#"), std::string::npos) << found.out;
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(run({"lookup", "-"}, "").status, 0);
  // An area without files: each of its numbers not found, the missing file named once.
  ToolRun missing = run({"lookup", "-"}, "0838225678\n0838225679\n0438251234\n");
  // One number was found and two lie in an area without files. Missing data outweighs the rest, so
  // the status is 2, yet the numbers after it are still answered.
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("A08.idx"), std::string::npos);
  EXPECT_EQ(missing.err.find('\n'), missing.err.size() - 1);
  EXPECT_NE(missing.out.find("0438251234: Nguyễn Văn An"), std::string::npos);
  // A line longer than any number is refused by its number and answered in its place cut
  // at the limit: neither kept nor echoed whole.
  const std::string overlong(5 << 20, '9');
  // The first line is 5 MiB long and the last has 257 characters, just one above the limit, and no
  // line break. Between them stands a good number, which shows that reading picks up again at the
  // right place after an overlong line.
  ToolRun refused = run({"lookup", "-"}, overlong + "\n0438251234\n" + std::string(257, '4'));
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, run({"lookup", overlong.substr(0, 256)}).out + run({"lookup", "0438251234"}).out +
                             run({"lookup", std::string(256, '4')}).out);
  EXPECT_EQ(refused.err,
            "kestreldir: standard input: line 1: longer than 256 bytes, no number\n"
            "kestreldir: standard input: line 3: longer than 256 bytes, no number\n");
  // A line of blanks within the limit is a blank line: no number, no answer.
  const ToolRun blanks = run({"lookup", "-"}, std::string(256, ' ') + "\n");
  EXPECT_EQ(blanks.status, 0);
  EXPECT_EQ(blanks.out, "");
}

}  // namespace


namespace {

// Numbers as lines report them today: --plan today, or the user's default in the environment.
TEST_F(Kestreldir, TodaysPlanReadsTodaysNumbersAndTheDirectoryPlanStaysAsItWas) {
  // The numbers are chosen so that the plans disagree. 02253123456 is 0225 and 3123456 in today's
  // plan, Hải Phòng, which the directory keeps under area 31; in the directory's plan it is 022
  // and 53123456, Sơn La. Each plan finds a subscriber, but not the same one, so a mix-up cannot
  // go unseen.
  ASSERT_EQ(run({"build", "--area", "4"}, kTsv).status, 0);
  ASSERT_EQ(run({"build", "--area", "31"}, "3123456\tHải Phòng Một\tLạch Tray\n").status, 0);
  ASSERT_EQ(run({"build", "--area", "22"}, "53123456\tSơn La Một\tTô Hiệu\n").status, 0);
  // The plan option is tried before and after the command and with an equals sign. Input that is
  // no usable number, such as an empty text or a lone plus, is not found and gives 1, while an
  // unknown plan or a plan for build is a wrong command line and gives 2. 01631234567 is an old
  // mobile number and is answered in its present form, +84331234567.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // held by the output
  } cases[] = {
      {{"lookup", "+84 24 3825 1234", "--plan", "today"},
       0,
       "+84 24 3825 1234: Nguyễn Văn An\n  25 Hàng Bài, Q. Hoàn Kiếm\n"
       "  Thành phố Hà Nội, (024) 3825 1234 (area 04, local 38251234 of the directory)\n"},
      {{"lookup", "+84 24 3825 1234"}, 1, "+84 24 3825 1234: not found (no known area code)\n"},
      {{"--plan=parts", "lookup", "+84 24 3825 1234"}, 1, "not found (no known area code)"},
      {{"--plan", "today", "lookup", "02253123456"}, 0, "Hải Phòng Một"},
      {{"lookup", "02253123456"}, 0, "Sơn La Một"},
      {{"--plan", "today", "lookup", "0225312"}, 1, "no number of Vietnam that today's plan knows"},
      {{"--plan", "today", "--json", "lookup", "sip:+842438251234@host"},
       0,
       "{\"number\": \"sip:+842438251234@host\", \"row\": 0, \"e164\": \"+842438251234\", \"areaCode\": 4, "
       "\"code\": \"04\", \"localNumber\": 38251234, \"province\": \"Thành phố Hà Nội\", \"found\": true"},
      {{"--plan", "today", "lookup", "0981234567"},
       1,
       "0981234567: not found (mobile 098 123 45 67, issued to Viettel; it may have moved network since)\n"},
      {{"--plan", "today", "--json", "lookup", "01631234567"},
       1,
       "\"e164\": \"+84331234567\", \"mobile\": true, \"network\": \"Viettel\", \"found\": false"},
      {{"--plan", "today", "lookup", std::string(200, '9')}, 1, "not found"},
      {{"--plan", "today", "lookup", "+1 202 555 0100"}, 1, "not found"},
      {{"--plan", "today", "lookup", ""}, 1, "not found"},
      {{"--plan", "today", "lookup", "+"}, 1, "not found"},
      {{"--plan", "tomorrow", "lookup", "0438251234"}, 2, ""},
      {{"--plan", "today", "build", "--area", "4"}, 2, ""},
  };
  for (const Case& c : cases) {
    ToolRun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
  }

  ::setenv("KESTRELDIR_PLAN", "today", 1);
  ToolRun byDefault = run({"lookup", "842438251234"});
  // The environment still says today here, and the option has to win over it: the digits are read
  // as Sơn La again.
  ToolRun overridden = run({"--plan", "parts", "lookup", "02253123456"});
  ::setenv("KESTRELDIR_PLAN", "yesterday", 1);
  // A default that names no plan is refused even for a number that the directory's plan would read
  // without trouble. Falling back silently would give answers from a plan the user did not choose.
  ToolRun badDefault = run({"lookup", "0438251234"});
  ::unsetenv("KESTRELDIR_PLAN");
  EXPECT_EQ(byDefault.status, 0) << byDefault.err;
  EXPECT_NE(overridden.out.find("Sơn La Một"), std::string::npos) << overridden.out;
  EXPECT_EQ(badDefault.status, 2);
  EXPECT_EQ(badDefault.err,
            "kestreldir: KESTRELDIR_PLAN: 'yesterday' is no numbering plan (today or parts) (see kestreldir --help)\n");
}

TEST_F(Kestreldir, TodaysPlanListLookupAndPrivateNumbers) {
  ASSERT_EQ(run({"build", "--area", "4"}, kTsv).status, 0);
  // Not UTF-8, overlong, foreign, URIs without a number: each is not found, in order; the blank
  // line is no number and gets no answer.
  const std::string input = "+842438251234\n\xff\xfe\x80\n" + std::string(300, '1') + "\n\nsip:@\n+1 202 555 0100\r\n"
                            "tel:+84-24-3825-1234;phone-context=vn\n";
  // Seven input lines give ten lines of output: three for the first number found, one for each of
  // the four that are not found, none for the blank line, and three for the tel: number at the
  // end. The indexes checked below follow from this count.
  ToolRun batch = run({"--plan", "today", "lookup", "-"}, input);
  // The overlong line is answered in its place and named.
  EXPECT_EQ(batch.status, 2);
  EXPECT_EQ(batch.err, "kestreldir: standard input: line 3: longer than 256 bytes, no number\n");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < batch.out.size();) {
    std::size_t end = batch.out.find('\n', at);
    lines.push_back(batch.out.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 10u) << batch.out;
  EXPECT_EQ(lines[0], "+842438251234: Nguyễn Văn An");
  for (int k : {3, 4, 5, 6}) EXPECT_NE(lines[k].find("not found"), std::string::npos) << lines[k];
  EXPECT_EQ(lines[7], "tel:+84-24-3825-1234;phone-context=vn: Nguyễn Văn An");
  // The search is the same; its lines add today's form.
  EXPECT_EQ(run({"--plan", "today", "search", "--area", "4", "Văn An"}).out,
            "04 38251234  Nguyễn Văn An  |  25 Hàng Bài, Q. Hoàn Kiếm  |  (024) 3825 1234\n"
            "-- 1 result; end of the directory\n");
  // JSON keeps its fields and adds the E.164 form, as lookup's does.
  EXPECT_EQ(run({"--plan", "today", "--json", "search", "--area", "4", "Văn An"}).out,
            "{\"result\": 1, \"count\": 1, \"resumeIndex\": -1, \"records\": [{\"areaCode\": 4, \"code\": \"04\", \"localNumber\": "
            "38251234, \"name\": \"Nguyễn Văn An\", \"address\": \"25 Hàng Bài, Q. Hoàn Kiếm\", \"e164\": "
            "\"+842438251234\"}]}\n");
  // Without today's plan the field must be absent altogether, so that programs which read the
  // older output see no change.
  EXPECT_EQ(run({"--json", "search", "--area", "4", "Văn An"}).out.find("e164"), std::string::npos);

  // A today's number is stored under the directory's area code; a mobile as a mobile.
  ASSERT_EQ(run({"--plan", "today", "private", "add", "+84 24 3825 0000", "Chị Mai", "Tràng Tiền"}).status, 0);
  // A mobile number has no area, so its digits are divided to fit an entry: 912345678 is kept as
  // area code 9123 and local number 45678. Lists show it as 09123 45678, and today's plan puts the
  // parts together again as 091 234 56 78.
  ASSERT_EQ(run({"--plan", "today", "private", "add", "0912 345 678", "Anh Hà", "Phố Huế"}).status, 0);
  EXPECT_EQ(run({"--plan", "today", "private", "add", "02123456", "X", ""}).status, 2);
  EXPECT_EQ(run({"private", "list"}).out, "04 38250000  Chị Mai  |  Tràng Tiền\n09123 45678  Anh Hà  |  Phố Huế\n");
  EXPECT_EQ(run({"--plan", "today", "private", "list"}).out,
            "04 38250000  Chị Mai  |  Tràng Tiền  |  (024) 3825 0000\n"
            "09123 45678  Anh Hà  |  Phố Huế  |  091 234 56 78\n");
  EXPECT_EQ(run({"--plan", "today", "--json", "private", "list"}).out,
            "[\n  {\"areaCode\": 4, \"code\": \"04\", \"localNumber\": 38250000, \"name\": \"Chị Mai\", \"address\": \"Tràng Tiền\", "
            "\"e164\": \"+842438250000\"},\n  {\"areaCode\": 9123, \"code\": \"09123\", \"localNumber\": 45678, \"name\": \"Anh Hà\", "
            "\"address\": \"Phố Huế\", \"e164\": \"+84912345678\"}\n]\n");
  // Added as +84 24 3825 0000 under today's plan and found as 0438250000 under the directory's:
  // the entry is stored in the directory's own terms, so changing plans does not lose it.
  EXPECT_EQ(run({"lookup", "0438250000"}).status, 0);
  ToolRun mobile = run({"--plan", "today", "lookup", "+84912345678"});
  EXPECT_EQ(mobile.out, "+84912345678: Anh Hà\n  Phố Huế\n  mobile 091 234 56 78 (private subscriber)\n");
  // The mobile's entry answers no fixed line, in either plan.
  EXPECT_EQ(run({"lookup", "0912345678"}).status, 1);
  // The number is deleted in another spelling than it was added in, without the spaces. It must be
  // divided the same way as on adding, or the entry would not be found; the lookup after it shows
  // that it is gone.
  EXPECT_EQ(run({"--plan", "today", "private", "delete", "0912345678"}).out, "removed 1 entry of 09123 45678\n");
  EXPECT_EQ(run({"--plan", "today", "lookup", "0912345678"}).status, 1);
}

}  // namespace
