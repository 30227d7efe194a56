// Contacts in and out of the private store: files as phones and address books write them,
// refusals per contact and per number, files that cannot be read, and every export read back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFolder.h"
#include "ToolProcesses.h"

namespace {

// Bytes per entry of UserData.dat, which holds nothing but entries, so sizes and offsets in it are
// multiples of this.
constexpr std::size_t kEntrySize = 412;

// Each test starts with an empty private store and reaches it only through the tool or by reading
// UserData.dat.
class ContactImport : public ::testing::Test {
 protected:
  Finished tool(const std::vector<std::string>& args, const std::string& input = "") { return p_.run(args, input); }
  // Imports file (written into the data folder under name) and returns the run.
  Finished importFile(const std::string& name, const std::string& bytes, std::vector<std::string> more = {}) {
    data_.write(name, bytes);
    // Options go ahead of the path. No --format is added unless the caller passes it, so the tool
    // has to tell the format by itself.
    std::vector<std::string> args = {"private", "import"};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back((data_.path() / name).string());
    return tool(args);
  }
  // Prints in the order of the store, not by number, so the expected lists below also check where
  // each entry was put.
  std::string listed() { return tool({"private", "list"}).out; }

  // Comes before p_ because p_ is initialised from it.
  TestFolder data_;
  Processes p_{data_};
};

// An old phone's vCard 2.1: quoted-printable UTF-8 with a soft line break, bare types, N only.
const char kOldPhone[] =
    "BEGIN:VCARD\r\nVERSION:2.1\r\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Nguy=E1=BB=85n;An;V=C4=83n;;\r\n"
    "TEL;CELL;VOICE:0912345678\r\nTEL;HOME:04 3825 1234\r\n"
    "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;25 H=C3=A0ng B=C3=A0i=\r\n"
    ", Q. Ho=C3=A0n Ki=E1=BA=BFm;;;;\r\n"
    "END:VCARD\r\n"
    // Windows' Vietnamese code page writes tone marks as combining characters.
    "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=WINDOWS-1258:Tr\xE2\xCCn Thi\xCCn\r\nTEL;WORK:(08) 3812 "
    "3456\r\nEND:VCARD\r\n";
// An address book's vCard 3.0: folded lines, groups, escaped commas, several types.
const char kAddressBook[] =
    "BEGIN:VCARD\nVERSION:3.0\nPRODID:-//Address Book//EN\nN:Đặng;Ngọc;Thị;;\n"
    "FN:Đặng Thị\n  Ngọc\nitem1.TEL;type=CELL;type=VOICE;type=pref:+84 24 3999 0001\nitem1.X-ABLabel:_$!<Mobile>!$_\n"
    "ADR;TYPE=HOME:;;12 Lê Lợi\\, P. Bến Nghé;Hồ Chí Minh;;;Việt Nam\nNOTE:a note\\nof two lines\nEND:VCARD\n"
    // vCard 4.0: a tel: URI and a quoted parameter list.
    "BEGIN:VCARD\nVERSION:4.0\nFN:Công ty Hoà "
    "Bình\nTEL;VALUE=uri;TYPE=\"work,voice\":tel:+84-210-381-2345\nEND:VCARD\n";

TEST_F(ContactImport, VcardsAsPhonesAndAddressBooksWriteThem) {
  // Two cards with three numbers. The mobile is refused under the default plan while the home
  // number of the same card is stored, so the run ends with status 1, for a partial import.
  Finished old = importFile("phone.vcf", kOldPhone);
  EXPECT_EQ(old.status, 1) << old.err;  // the mobile number needs today's plan
  EXPECT_NE(old.out.find("line 1: Nguyễn Văn An: 0912345678: a mobile number"), std::string::npos) << old.out;
  EXPECT_NE(old.out.find("added 2 private subscribers"), std::string::npos) << old.out;
  // Under today's plan +84 24 3999 0001 is accepted and stored with the directory's old area code,
  // as 04 39990001.
  Finished book = importFile("book.vcf", kAddressBook, {"--plan", "today"});
  EXPECT_EQ(book.status, 0) << book.out << book.err;
  // The first name is put together from N as family, middle and given name. The address was joined
  // across the soft line break. In Trần Thìn the combining marks have merged with their vowels,
  // and in Đặng Thị Ngọc the fold swallowed the line break and one of the two spaces.
  EXPECT_EQ(listed(),
            "04 38251234  Nguyễn Văn An  |  25 Hàng Bài, Q. Hoàn Kiếm\n"
            "08 38123456  Trần Thìn  |  \n"
            "04 39990001  Đặng Thị Ngọc  |  12 Lê Lợi, P. Bến Nghé, Hồ Chí Minh, Việt Nam\n"
            "0210 3812345  Công ty Hoà Bình  |  \n");
  // Today's plan also stores the mobile; the fixed line is there already.
  Finished again = importFile("phone.vcf", kOldPhone, {"--plan", "today"});
  EXPECT_NE(again.out.find("04 3825 1234: already a private subscriber, skipped"), std::string::npos) << again.out;
  // The mobile 0912345678 is listed split as 09123 and 45678, so a search for the number as
  // dialled would not find it.
  EXPECT_NE(listed().find("09123 45678  Nguyễn Văn An"), std::string::npos);
}

// The files are imported one after another into the same store, so the final list holds their
// entries file by file.
TEST_F(ContactImport, CsvExportsOfTheUsualLayouts) {
  // Each file tests its own difficulties. In the first, ::: separates numbers in a cell and a
  // quoted address contains a line break. In others doubled quotes stand for one, the separator is
  // a semicolon that a quoted field may also contain, and 0084 or tel: replaces the leading 0.
  const struct {
    const char* name;
    std::string csv;
  } files[] = {
      // A web address book's export: given and family name apart, several numbers in one cell.
      {"google.csv",
       "Name,Given Name,Additional Name,Family Name,Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,"
       "Address 1 - Formatted,Address 1 - Street,Address 1 - City\r\n"
       "Lê Văn Tám,Tám,Văn,Lê,Work,04 3825 0001 ::: 04 3825 0002,Home,(08) 3812 0003,\"5 Phố Huế\r\nHà Nội\",5 Phố "
       "Huế,Hà Nội\r\n"
       ",Hoa,,Phạm,Home,0283 812 0004,,,,,\r\n"},
      // A mail program's export: no full name, the street, city and country in columns of their
      // own beside another address's, quotes in a field.
      {"outlook.csv",
       "First Name,Middle Name,Last Name,Business Phone,Home Phone,Mobile Phone,Home Street,Home City,"
       "Home Country/Region,Business City,E-mail Address\r\n"
       "Bình,Thị,Trần,,04 3825 0005,,\"Ngõ 7, \"\"Nhà vàng\"\"\",Hà Nội,Việt Nam,Đà Nẵng,binh@example.com\r\n"},
      {"thunderbird.csv",
       "First Name,Last Name,Display Name,Home Phone,Home Address,Home Address 2,Home City,Home State,Home ZipCode,"
       "Home Country\r\n"
       "An,Đỗ,Đỗ An,04 3825 0009,3 Lý Quốc Sư,,Hà Nội,,10000,Việt Nam\r\n"},
      // A spreadsheet of a locale whose decimal mark is a comma, in Vietnamese headers.
      {"sheet.csv", "Họ tên;Số điện thoại;Địa chỉ\nVũ Hải;0438250006;\"12 Hàng Bạc; tầng 2\"\n"},
      // Numbers in international forms.
      {"abroad.csv", "Name,Phone\nKiều,0084 4 3825 0007\nKiều,tel:+84-4-3825-0008;ext=12\n"},
  };
  for (const auto& f : files) {
    // Only the web address book's file mentions Hoa, whose number cannot be stored, so that run
    // alone is expected to end with status 1.
    Finished r = importFile(f.name, f.csv);
    EXPECT_EQ(r.status, f.csv.find("Hoa") != std::string::npos ? 1 : 0) << f.name << r.out << r.err;
  }
  // The line break in the first address has become a comma. Bình's entry takes the home city and
  // not Đà Nẵng, which belongs to the business address. The postal code 10000 and the extension 12
  // are left out. Hoa has no entry.
  EXPECT_EQ(listed(),
            "04 38250001  Lê Văn Tám  |  5 Phố Huế, Hà Nội\n"
            "04 38250002  Lê Văn Tám  |  5 Phố Huế, Hà Nội\n"
            "08 38120003  Lê Văn Tám  |  5 Phố Huế, Hà Nội\n"
            "04 38250005  Trần Thị Bình  |  Ngõ 7, \"Nhà vàng\", Hà Nội, Việt Nam\n"
            "04 38250009  Đỗ An  |  3 Lý Quốc Sư, Hà Nội, Việt Nam\n"
            "04 38250006  Vũ Hải  |  12 Hàng Bạc; tầng 2\n"
            "04 38250007  Kiều  |  \n"
            "04 38250008  Kiều  |  \n");
}

TEST_F(ContactImport, WhatCannotBeStoredIsListedWithTheReasonAndTheRestIsStored) {
  // Puts one entry into the store beforehand, so that the first row of the file meets a number
  // that is already there.
  ASSERT_EQ(tool({"private", "add", "0438250000", "Đã có", ""}).status, 0);
  // Each is 199 characters long, so together they are far over the limit of 198 for name and
  // address.
  const std::string longName(199, 'a'), longAddress(199, 'b');
  // Each row with what becomes of it.
  const std::string csv = "Name,Phone,Address\n"
                          "Đã có,0438250000,\n"         // stored already
                          "Mới,0438250001,\n"           // stored
                          "Mới lại,04 3825 0001,\n"     // the same number again
                          "Dài,0438250002,a\n" +       // fits
                          longName + ",0438250003," + longAddress + "\n" +  // 398 units
                          "Chữ 中,0438250004,\n"        // no TCVN3 byte
                          "Ít,04 1234,\n"               // below 99999
                          "Không số,,\n"                // no number
                          "Hôm nay,+84 24 3825 0005,\n"  // today's form, under the directory's plan
                          "Xa,+1 202 555 0100,\n";       // another country
  data_.write("in.csv", csv);
  // Read before the dry run, which must leave these bytes alone although two contacts could be
  // stored.
  const std::string before = data_.read("UserData.dat");
  Finished dry = tool({"private", "import", "--dry-run", (data_.path() / "in.csv").string()});
  // Status 1, the same as the real run gives, so a script can learn from the dry run whether
  // everything would be stored.
  EXPECT_EQ(dry.status, 1);
  EXPECT_EQ(data_.read("UserData.dat"), before);
  EXPECT_NE(dry.out.find("would add 2 private subscribers"), std::string::npos) << dry.out;
  Finished r = tool({"private", "import", (data_.path() / "in.csv").string()});
  EXPECT_EQ(r.status, 1);
  // Everything before the summary must match. The cut is made at the last "added" and "would add",
  // where the two outputs begin to differ.
  EXPECT_EQ(r.out.substr(0, r.out.rfind("added")), dry.out.substr(0, dry.out.rfind("would add")));
  for (const char* reason :
       {"line 2: Đã có: 0438250000: already a private subscriber, skipped (--replace replaces it)",
        "line 4: Mới lại: 04 3825 0001: the same number as line 3, skipped", "line 6: aaaaaaaaaa",
        "name and address take 398 characters together, more than 198; not stored",
        "line 7: Chữ 中: the character '中' (U+4E2D) has no TCVN3 byte; not stored",
        "line 8: Ít: 04 1234: the local number 1234 is below 99999", "line 9: Không số: no phone number, not stored",
        "line 10: Hôm nay: +84 24 3825 0005: a number of today's plan, which the directory's plan does not know "
        "(--plan today stores it), not stored",
        "line 11: Xa: +1 202 555 0100: no known area code, not stored",
        "added 2 private subscribers, replaced 0; skipped 2; not stored: 3 numbers, 3 contacts (of 10 contacts"}) {
    EXPECT_NE(r.out.find(reason), std::string::npos) << reason << "\n" << r.out;
  }
  // The entry added at the start and the two contacts stored from the file.
  EXPECT_EQ(data_.read("UserData.dat").size(), 3 * kEntrySize);
  // --replace puts the file's entry in the stored one's place; the rest stays byte for byte.
  const std::string stored = data_.read("UserData.dat");
  // Standard input has no file name that could show the format, so --format gives it.
  Finished replaced = tool({"private", "import", "--replace", "--format", "csv", "-"}, "Name,Phone\nThay,0438250000\n");
  EXPECT_EQ(replaced.status, 0) << replaced.out << replaced.err;
  // The old entry is removed and its replacement goes to the end: 0000, 0001, 0002 becomes 0001,
  // 0002, 0000. The two untouched entries therefore move from byte 412 to the front with their 824
  // bytes unchanged.
  EXPECT_EQ(data_.read("UserData.dat").substr(0, 2 * kEntrySize), stored.substr(kEntrySize, 2 * kEntrySize));
  EXPECT_EQ(listed(), "04 38250001  Mới  |  \n04 38250002  Dài  |  a\n04 38250000  Thay  |  \n");
}

TEST_F(ContactImport, FilesThatCannotBeReadAreRefusedWithTheirLineAndNothingIsWritten) {
  // 10 << 20 is 10,485,760 digits, ten times the limit of 1,048,576 bytes for a line.
  const std::string hugeLine = "Name,Phone\nA," + std::string(10 << 20, '1') + "\n";
  // The error is only the part of the message that matters. An unclosed quote or card is reported
  // at the line where it opened, not at the end of the file. The bytes of utf16.tsv need an
  // explicit length, as a string made from the literal alone would stop at its first zero. That
  // literal is split so that \0 and 4 are not read as one octal escape.
  const struct {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"quote.csv", "Name,Phone\n\"An,0438250001\nB,0438250002\n",
       "line 2: the quoted field that opens here has no closing quote"},
      {"inner.csv", "Name,Phone\nA \"B\" C,0438250001\n", "line 2: a quote inside a field"},
      {"after.csv", "Name,Phone\n\"A\"B,0438250001\n", "line 2: text after the closing quote"},
      {"huge.csv", hugeLine, "line 2: longer than 1048576 bytes"},
      {"latin.csv", "Name,Phone\nNguy\xEAn,0438250001\n", "line 2: not valid UTF-8"},
      {"noheader.csv", "0438250001,An\n", "line 1: the header row names no phone column"},
      {"noend.vcf", "BEGIN:VCARD\nVERSION:3.0\nFN:An\nTEL:0438250001\n",
       "line 1: the vCard that begins here has no END:VCARD"},
      {"nested.vcf", "BEGIN:VCARD\nFN:A\nBEGIN:VCARD\nEND:VCARD\n",
       "line 3: BEGIN:VCARD before the END:VCARD of the card of line 1"},
      {"bytes.vcf", "BEGIN:VCARD\nVERSION:3.0\nFN:Nguy\xEAn\nEND:VCARD\n", "line 3: FN: not valid UTF-8"},
      {"charset.vcf", "BEGIN:VCARD\nFN;CHARSET=NO-SUCH-SET:A\nEND:VCARD\n", "line 2: FN: unknown CHARSET NO-SUCH-SET"},
      {"outside.vcf", "FN:A\n", "line 1: outside a vCard"},
      {"utf16.tsv",
       std::string("0\0"
                   "4\0",
                   4),
       "line 1: holds a zero byte"},
      {"fields.tsv", "0438250001\tAn\n", "line 1: expected three fields"},
      {"overflow.json", "[{\"number\": \"0438250001\", \"x\": 1E999}]", "cannot be read (number overflow"},
      {"broken.json", "[{\"number\": \"0438250001\",\n \"name\": }]", "line 2: not JSON"},
  };
  for (const auto& c : cases) {
    Finished r = importFile(c.name, c.bytes);
    // Status 2 means that the whole file was refused, in contrast to 1, where some contacts were
    // left out.
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("nothing imported"), std::string::npos) << c.name << ": " << r.err;
    // Some cases hold a good row or number beside the bad one, so this shows that nothing is
    // stored before the whole file has been read. One folder serves all cases, because none of
    // them may create the store.
    EXPECT_FALSE(data_.exists("UserData.dat")) << c.name;
  }
}

TEST_F(ContactImport, ByteOrderMarkAndMixedLineEndsReadAsPlainLines) {
  // If the mark stayed on the first header cell, that cell would no longer read Name and An and
  // Bình would lose their names. The last row but one ends in LF, the others in CRLF.
  ASSERT_EQ(importFile("bom.csv", "\xEF\xBB\xBFName,Phone\r\nAn,0438250001\nBình,0438250002\r\n").status, 0);
  // The mark is a literal of its own because the B of BEGIN is a hex digit and would be taken into
  // the \xBF escape. Left in the text, the mark would keep the first line from being read as
  // BEGIN:VCARD.
  ASSERT_EQ(importFile("mixed.vcf",
                       "\xEF\xBB\xBF"
                       "BEGIN:VCARD\r\nFN:Chi\nTEL:0438250003\r\nEND:VCARD\n")
                .status,
            0);
  EXPECT_EQ(listed(), "04 38250001  An  |  \n04 38250002  Bình  |  \n04 38250003  Chi  |  \n");
}

// Exports a store in each format, imports the result into an empty store and compares the two
// listings. The texts contain commas, quotes, semicolons and a backslash, which the formats have
// to quote or escape, and an address long enough to go past the usual length of a vCard line.
TEST(ContactRoundTrip, EveryExportReadsBackToTheSameStore) {
  // Under the directory's plan fixed lines only; under today's a mobile too.
  const std::string fixed =
      "Name,Phone,Address\n"
      "\"Nguyễn Văn An, con\",0438251234,\"25 Hàng Bài; Q. Hoàn Kiếm, \"\"số lẻ\"\"\"\n"
      "Trần\\Bình,0233812345,\n"
      "Lê,0838123456,Chỉ có địa chỉ dài " +
      std::string(150, 'x') + "\n";
  // The first two contacts have the same text as above with numbers in today's form. The third has
  // a mobile number and no name, so an empty name has to survive the trip as well.
  const std::string today =
      "Name,Phone,Address\n"
      "\"Nguyễn Văn An, con\",024 3825 1234,\"25 Hàng Bài; Q. Hoàn Kiếm, \"\"số lẻ\"\"\"\n"
      "Trần\\Bình,0215 3812 345,\n"
      ",0912 345 678,Chỉ có địa chỉ dài " +
      std::string(150, 'x') + "\n";
  // The plan is passed to the import, the export and the import back, as the same digits may be
  // accepted under one plan and refused under the other.
  for (const auto& [plan, csv] : {std::pair{"parts", fixed}, std::pair{"today", today}}) {
    TestFolder data;
    Processes p(data);
    ASSERT_EQ(p.run({"private", "import", "--plan", plan, "--format", "csv", "-"}, csv).status, 0) << plan;
    // Makes sure that all three contacts are there, since otherwise two equally incomplete stores
    // could compare as equal.
    ASSERT_EQ(data.read("UserData.dat").size(), 3 * kEntrySize);
    const std::string list = p.run({"private", "list"}).out;
    for (const char* format : {"vcard", "csv", "tsv", "json"}) {
      Finished out = p.run({"private", "export", "--plan", plan, "--format", format});
      ASSERT_EQ(out.status, 0) << out.err;
      // A new folder for each format, so that entries of an earlier round cannot stand in for
      // contacts that this format lost.
      TestFolder other;
      Processes q(other);
      Finished back = q.run({"private", "import", "--plan", plan, "--format", format, "-"}, out.out);
      EXPECT_EQ(back.status, 0) << plan << " " << format << "\n" << out.out << back.out << back.err;
      // Listings are compared, so the order of the entries has to survive too.
      EXPECT_EQ(q.run({"private", "list"}).out, list) << plan << " " << format << "\n" << out.out;
    }
    // Without --format the export is a vCard, in which a comma within a name is written with a
    // backslash and lines end in CRLF.
    EXPECT_NE(p.run({"private", "export"}).out.find("FN:Nguyễn Văn An\\, con\r\n"), std::string::npos);
  }
}

}  // namespace
