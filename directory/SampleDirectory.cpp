/*
 * Lays out made-up subscribers from word lists, a numbering walk and a small deterministic
 * generator. For each province, a table row gives the size, number range and words. A fixed stride
 * steps through the range, and each step seeds its own generator, which draws first the name and
 * then the address. The numbers quoted in the documentation are visited first and left out of the
 * walk. Writing hands the same visits to a DirectoryWriter, one province after another, and then
 * appends the private subscribers under the store's lock.
 */
#include "directory/SampleDirectory.h"

#include <array>
#include <utility>
#include <vector>

#include "directory/DataLock.h"
#include "directory/DirectoryWriter.h"
#include "directory/PrivateStore.h"
#include "directory/SubscriberRecord.h"
#include "platform/FileSystem.h"

namespace {

using Words = std::span<const std::u16string_view>;

// Family names repeat in rough proportion to how common they are.
constexpr std::u16string_view kFamilies[] = {
    u"Nguyễn", u"Nguyễn", u"Nguyễn", u"Nguyễn", u"Nguyễn", u"Nguyễn", u"Nguyễn", u"Trần", u"Trần",
    u"Lê", u"Lê", u"Phạm", u"Phạm", u"Hoàng", u"Huỳnh", u"Phan", u"Vũ", u"Võ", u"Đặng", u"Bùi",
    u"Đỗ", u"Hồ", u"Ngô", u"Dương", u"Lý", u"Trương", u"Đinh", u"Lâm", u"Tô", u"Trịnh", u"Đoàn",
    u"Cao", u"Lương", u"Hà", u"Tạ", u"Mai", u"Chu", u"Kiều"};
// Middle and given names are kept in matching pairs, so that a name drawn from one row does not
// mix the two sets.
struct NameWords {
  Words middles;
  Words givens;
};
// A repeated word is a weight: Văn fills 3 of the 14 places, so it comes up about three times in
// fourteen. Adding or removing a word changes the list's size, and with it the picks made from the
// list for the same seeds.
constexpr std::u16string_view kMaleMiddles[] = {
    u"Văn", u"Văn", u"Văn", u"Đức", u"Minh", u"Quang", u"Hữu", u"Công", u"Mạnh", u"Trọng", u"Gia", u"Bảo",
    u"Thanh", u"Xuân"};
constexpr std::u16string_view kMaleGivens[] = {
    u"An", u"Bình", u"Cường", u"Dũng", u"Duy", u"Hải", u"Hiếu", u"Hùng", u"Huy", u"Khánh", u"Long", u"Minh",
    u"Nam", u"Phong", u"Phúc", u"Quân", u"Sơn", u"Thắng", u"Trung", u"Tuấn", u"Tú", u"Việt", u"Vinh", u"Đạt",
    u"Khoa", u"Lộc", u"Nhân", u"Thành", u"Hoàng", u"Kiên"};
constexpr std::u16string_view kFemaleMiddles[] = {
    u"Thị", u"Thị", u"Thị", u"Ngọc", u"Thu", u"Hồng", u"Kim", u"Thuỳ", u"Bích", u"Phương", u"Thanh",
    u"Minh", u"Xuân"};
constexpr std::u16string_view kFemaleGivens[] = {
    u"Giang", u"Hà", u"Hạnh", u"Hoa", u"Hương", u"Lan", u"Linh", u"Mai", u"Nga", u"Ngọc", u"Nhung",
    u"Phương", u"Quyên", u"Tâm", u"Thảo", u"Thủy", u"Trang", u"Yến", u"Hằng", u"Hiền", u"Oanh", u"Quỳnh",
    u"Huyền", u"Loan", u"Vân"};
// makeName picks a row with next(2), so a third row would stay unused until that bound is raised.
const NameWords kNameWords[] = {{kMaleMiddles, kMaleGivens}, {kFemaleMiddles, kFemaleGivens}};
constexpr std::u16string_view kBusinesses[] = {
    u"Công ty TNHH", u"Cửa hàng", u"Nhà thuốc", u"Trường THCS", u"Hiệu sách", u"Xưởng may",
    u"Khách sạn", u"Nhà hàng", u"Đại lý vé xe", u"Phòng khám"};
constexpr std::u16string_view kBusinessNames[] = {
    u"Hoà Bình", u"Thăng Long", u"Phú Cường", u"An Khang", u"Hồng Hà", u"Sông Hồng",
    u"Bình Minh", u"Trường Sơn", u"Đông Dương", u"Tân Tiến", u"Hưng Thịnh", u"Ngọc Lan"};

// The generated numbers run from firstNumber to firstNumber + numberRange - 1. Area 23 has 200000
// to 999999, so all its numbers have six digits. numberRange must not be a multiple of kStride, or
// the walk would repeat numbers.
struct AreaWords {
  std::int32_t areaCode;
  std::size_t baseCount;
  std::int32_t firstNumber;
  std::int32_t numberRange;
  Words streets;
  Words wards;
  Words districts;
  bool slashHouses;  // house numbers such as 123/4, as the southern cities write them
};

constexpr std::u16string_view kHanoiStreets[] = {
    u"Hàng Bài", u"Tràng Tiền", u"Lý Thường Kiệt", u"Kim Mã", u"Giảng Võ", u"Láng Hạ",
    u"Nguyễn Trãi", u"Đội Cấn", u"Bà Triệu", u"Hàng Bạc", u"Hàng Gai", u"Phố Huế", u"Xã Đàn",
    u"Tôn Đức Thắng", u"Cầu Giấy", u"Trần Duy Hưng", u"Hoàng Quốc Việt", u"Lê Duẩn"};
constexpr std::u16string_view kHanoiWards[] = {
    u"P. Hàng Bài", u"P. Tràng Tiền", u"P. Cửa Nam", u"P. Kim Mã", u"P. Ngọc Khánh", u"P. Láng Hạ",
    u"P. Thành Công", u"P. Dịch Vọng", u"P. Trung Hoà", u"P. Phương Liên", u"P. Bạch Mai"};
constexpr std::u16string_view kHanoiDistricts[] = {
    u"Q. Hoàn Kiếm", u"Q. Ba Đình", u"Q. Đống Đa", u"Q. Hai Bà Trưng", u"Q. Cầu Giấy",
    u"Q. Thanh Xuân", u"Q. Tây Hồ", u"Q. Hoàng Mai"};

constexpr std::u16string_view kSaigonStreets[] = {
    u"Lê Lợi", u"Nguyễn Huệ", u"Đồng Khởi", u"Hai Bà Trưng", u"Cách Mạng Tháng Tám",
    u"Trần Hưng Đạo", u"Điện Biên Phủ", u"Võ Văn Tần", u"Lý Tự Trọng", u"Nam Kỳ Khởi Nghĩa",
    u"Nguyễn Thị Minh Khai", u"Lê Văn Sỹ", u"Phan Xích Long", u"Pasteur"};
constexpr std::u16string_view kSaigonWards[] = {
    u"P. Bến Nghé", u"P. Bến Thành", u"P. Phạm Ngũ Lão", u"P. Đa Kao", u"Phường 6", u"Phường 7",
    u"Phường 12", u"Phường 15"};
constexpr std::u16string_view kSaigonDistricts[] = {
    u"Quận 1", u"Quận 3", u"Quận 5", u"Quận 10", u"Q. Bình Thạnh", u"Q. Phú Nhuận", u"Q. Tân Bình",
    u"Q. Gò Vấp"};

constexpr std::u16string_view kDienBienStreets[] = {
    u"Võ Nguyên Giáp", u"Trường Chinh", u"Hoàng Văn Thái", u"Nguyễn Chí Thanh", u"Sùng Phái Sinh",
    u"Tô Vĩnh Diện"};
constexpr std::u16string_view kDienBienWards[] = {
    u"P. Mường Thanh", u"P. Tân Thanh", u"P. Him Lam", u"P. Noong Bua", u"P. Thanh Bình"};
constexpr std::u16string_view kDienBienDistricts[] = {
    u"TP. Điện Biên Phủ", u"TX. Mường Lay", u"H. Điện Biên Đông", u"H. Tuần Giáo"};

constexpr std::u16string_view kPhuThoStreets[] = {
    u"Hùng Vương", u"Trần Phú", u"Nguyễn Tất Thành", u"Châu Phong", u"Lê Quý Đôn", u"Hoà Phong"};
constexpr std::u16string_view kPhuThoWards[] = {
    u"P. Gia Cẩm", u"P. Tiên Cát", u"P. Nông Trang", u"P. Vân Cơ", u"P. Thọ Sơn"};
constexpr std::u16string_view kPhuThoDistricts[] = {
    u"TP. Việt Trì", u"TX. Phú Thọ", u"H. Lâm Thao", u"H. Phù Ninh"};

constexpr std::u16string_view kHaiPhongStreets[] = {
    u"Lạch Tray", u"Điện Biên Phủ", u"Trần Phú", u"Cầu Đất", u"Tô Hiệu", u"Lê Thánh Tông",
    u"Văn Cao", u"Lê Lợi"};
constexpr std::u16string_view kHaiPhongWards[] = {
    u"P. Lạch Tray", u"P. Máy Tơ", u"P. Cầu Đất", u"P. Đằng Giang", u"P. Hoàng Văn Thụ"};
constexpr std::u16string_view kHaiPhongDistricts[] = {
    u"Q. Ngô Quyền", u"Q. Lê Chân", u"Q. Hồng Bàng", u"Q. Hải An"};

constexpr std::u16string_view kDaNangStreets[] = {
    u"Bạch Đằng", u"Trần Phú", u"Lê Duẩn", u"Nguyễn Văn Linh", u"Hùng Vương", u"Phan Châu Trinh",
    u"Hoàng Diệu", u"Võ Nguyên Giáp"};
constexpr std::u16string_view kDaNangWards[] = {
    u"P. Hải Châu 1", u"P. Thạch Thang", u"P. Phước Ninh", u"P. Thạc Gián", u"P. An Hải Bắc"};
constexpr std::u16string_view kDaNangDistricts[] = {
    u"Q. Hải Châu", u"Q. Thanh Khê", u"Q. Sơn Trà", u"Q. Ngũ Hành Sơn"};

// The order here is the order of areas() and of writing. Every range has room for the largest
// scale: area 31 needs 800 * 1000 = 800000 of its 1000000 numbers, so write() is not cut short by
// the limit in forEachSubscriber. Keep that room when changing a size.
const AreaWords kAreaWords[] = {
    {4, 3000, 30000000, 10000000, kHanoiStreets, kHanoiWards, kHanoiDistricts, false},
    {8, 3000, 30000000, 10000000, kSaigonStreets, kSaigonWards, kSaigonDistricts, true},
    {23, 300, 200000, 800000, kDienBienStreets, kDienBienWards, kDienBienDistricts, false},
    {210, 600, 3000000, 1000000, kPhuThoStreets, kPhuThoWards, kPhuThoDistricts, false},
    {31, 800, 3000000, 1000000, kHaiPhongStreets, kHaiPhongWards, kHaiPhongDistricts, false},
    {511, 800, 3000000, 1000000, kDaNangStreets, kDaNangWards, kDaNangDistricts, false},
};

// A prime that divides none of the number ranges, so that stepping by it visits every
// number of a range once before any repeats.
constexpr std::uint64_t kStride = 7919;
// Changing this changes the names and addresses but not the numbers, which come from the stride
// alone.
constexpr std::uint64_t kSeed = 0x4B43420200000000ULL;

// The numbers that the documentation and the quick start use. Made on first use, not at every
// start of the programs that link the sample.
std::span<const std::pair<std::int32_t, SampleSubscriber>> wellKnown() {
  // Each number lies inside its area's range, so capacity() already counts it. Nothing checks the
  // list for duplicates, so an entry added here must have a number that is new in its area. Within
  // an area, the order here is the order of the visits.
  static const std::pair<std::int32_t, SampleSubscriber> list[] = {
      {4, {38251234, u"Nguyễn Văn An", u"25 Hàng Bài, P. Hàng Bài, Q. Hoàn Kiếm"}},
      {4, {39434567, u"Nguyễn Thị Minh Khai", u"7 Kim Mã, P. Kim Mã, Q. Ba Đình"}},
      {8, {38225678, u"Trần Thị Bích Ngọc", u"42 Lê Lợi, P. Bến Nghé, Quận 1"}},
      {8, {38291111, u"Nhà sách Lê Lợi", u"60 Lê Lợi, P. Bến Thành, Quận 1"}},
      {23, {381234, u"Lò Văn Pọm", u"12 Võ Nguyên Giáp, P. Mường Thanh, TP. Điện Biên Phủ"}},
      {210, {3812345, u"Hà Thị Thu Hương", u"88 Hùng Vương, P. Gia Cẩm, TP. Việt Trì"}},
  };
  return list;
}

// These numbers also lie inside the generated ranges, and the walk does not skip them, so a large
// enough province can hold the same number in its own files.
std::span<const std::pair<std::int32_t, SampleSubscriber>> privateOnes() {
  static const std::pair<std::int32_t, SampleSubscriber> list[] = {
      {4, {38259999, u"Bác sĩ Lê Thị Hồng", u"Số 8 ngõ 12 Phố Huế, Q. Hai Bà Trưng"}},
      {8, {39305555, u"Anh Tuấn sửa xe", u"Hẻm 51 Lê Lợi, Quận 1"}},
      {511, {3822333, u"Khách sạn Sông Hàn", u"Bạch Đằng, Q. Hải Châu"}},
  };
  return list;
}

// Each step can be undone (an addition, an xor with a shifted copy, a multiplication by an odd
// number), so different inputs give different results. The unsigned arithmetic is meant to wrap
// around.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// A repeatable sequence of choices. Each call moves the state on, so one more or one fewer draw
// changes everything drawn later from the same object.
class Draw {
 public:
  explicit Draw(std::uint64_t state) : state_(state) {}
  // Gives 0 to bound - 1. bound must not be zero, so pick() needs a list that is not empty.
  std::uint64_t next(std::uint64_t bound) {
    // The state is mixed before its first use, so that seeds differing only in k, such as 0 and 1,
    // do not give similar first draws.
    state_ = mix(state_);
    return state_ % bound;
  }
  std::u16string_view pick(Words words) { return words[next(words.size())]; }

 private:
  std::uint64_t state_;
};

// Points into the constant table, so the result stays valid; null stands for an area that the
// sample does not have.
const AreaWords* findArea(std::int32_t areaCode) {
  for (const AreaWords& a : kAreaWords) {
    if (a.areaCode == areaCode) return &a;
  }
  return nullptr;
}

std::u16string decimal(std::uint64_t v) {
  std::u16string s;
  // Digits come last first, so each goes in at the front: 120 grows as "0", "20", "120". Testing
  // after the step gives "0" for zero instead of an empty text.
  do {
    s.insert(s.begin(), static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
  } while (v != 0);
  return s;
}

void makeName(Draw& draw, std::u16string& name) {
  name.clear();
  // One subscriber in about twenty is a business.
  if (draw.next(20) == 0) {
    name.append(draw.pick(kBusinesses)).append(u" ").append(draw.pick(kBusinessNames));
    return;
  }
  const NameWords& words = kNameWords[draw.next(2)];
  // Chained calls are evaluated from left to right since C++17, so the family name is drawn before
  // the middle name. Drawing inside the arguments of one call would leave the order to the
  // compiler and could change the sample.
  name.append(draw.pick(kFamilies)).append(u" ").append(draw.pick(words.middles));
  name.append(u" ").append(draw.pick(words.givens));
}

// Street, ward and district are drawn independently, so a street may be paired with a ward or
// district where it does not lie.
void makeAddress(Draw& draw, const AreaWords& area, std::u16string& address) {
  address.clear();
  std::uint64_t house = 1 + draw.next(300);
  // slashHouses is tested before the draw here and in the next branch, so an area makes just one
  // of the two draws: one address in four becomes "123/4 …" where it is set, and one in five "Số 8
  // ngõ 12 …" where it is not.
  if (area.slashHouses && draw.next(4) == 0) {
    address.append(decimal(house)).append(u"/").append(decimal(1 + draw.next(40)));
    address.append(u" ").append(draw.pick(area.streets));
  } else if (!area.slashHouses && draw.next(5) == 0) {
    address.append(u"Số ").append(decimal(house)).append(u" ngõ ").append(decimal(1 + draw.next(120)));
    address.append(u" ").append(draw.pick(area.streets));
  } else {
    address.append(decimal(house)).append(u" ").append(draw.pick(area.streets));
  }
  address.append(u", ").append(draw.pick(area.wards)).append(u", ").append(draw.pick(area.districts));
}

// Both parts must match, because areas 210, 31 and 511 share one range and the same local number
// can occur in each.
bool isWellKnown(std::int32_t areaCode, std::int32_t number) {
  for (const auto& [code, s] : wellKnown()) {
    if (code == areaCode && s.localNumber == number) return true;
  }
  return false;
}

}  // namespace

std::span<const SampleArea> SampleDirectory::areas() {
  // Built once, at the first call, and kept until the program ends, so the returned span stays
  // valid.
  static const std::vector<SampleArea> list = [] {
    std::vector<SampleArea> v;
    for (const AreaWords& a : kAreaWords) v.push_back({a.areaCode, a.baseCount});
    return v;
  }();
  return list;
}

std::span<const std::pair<std::int32_t, SampleSubscriber>> SampleDirectory::privateSubscribers() {
  return privateOnes();
}

std::size_t SampleDirectory::capacity(std::int32_t areaCode) {
  const AreaWords* area = findArea(areaCode);
  return area ? static_cast<std::size_t>(area->numberRange) : 0;
}

// What the step k yields depends on the area and k, not on count, so a larger count gives the same
// subscribers followed by more. An unknown area visits nobody.
void SampleDirectory::forEachSubscriber(std::int32_t areaCode, std::size_t count,
                                        const std::function<void(const SampleSubscriber&)>& visit) {
  const AreaWords* area = findArea(areaCode);
  if (area == nullptr) return;
  if (count > capacity(areaCode)) count = capacity(areaCode);
  std::size_t made = 0;
  for (const auto& [code, s] : wellKnown()) {
    // Once count is reached the rest are passed over, so a count of 0 visits none and a count of 1
    // for area 4 visits only 38251234.
    if (code != areaCode || made == count) continue;
    visit(s);
    ++made;
  }
  const auto range = static_cast<std::uint64_t>(area->numberRange);
  // One object is refilled for each generated subscriber, so a visitor that keeps the data must
  // copy it.
  SampleSubscriber s;
  for (std::uint64_t k = 0; made < count && k < range; ++k) {
    // For area 23, range / 3 is 266666, so k = 0 gives 466666 and k = 1 gives 474585; at k = 68
    // the sum 805158 wraps to 5158, giving 205158. The product is taken in 64 bits because it can
    // pass 32 bits in the largest ranges; after the remainder it fits again.
    s.localNumber = area->firstNumber + static_cast<std::int32_t>((k * kStride + range / 3) % range);
    // The walk would reach these numbers too. They were visited above, and a second visit would
    // give the number two holders.
    if (isWellKnown(areaCode, s.localNumber)) continue;
    // k stays below 10000000, which fits in 24 bits, and the area code starts at bit 40, so no two
    // pairs of area and step share a seed.
    Draw draw(kSeed ^ (static_cast<std::uint64_t>(areaCode) << 40) ^ k);
    makeName(draw, s.name);
    makeAddress(draw, *area, s.address);
    visit(s);
    ++made;
  }
}

int SampleDirectory::writeArea(const std::u16string& folder, std::int32_t areaCode, std::size_t count,
                               std::string& error) {
  if (findArea(areaCode) == nullptr) {
    error = "no sample province with area code " + std::to_string(areaCode);
    return 0;
  }
  DirectoryWriter writer(folder, areaCode);
  // A count above the range is cut down here without an error.
  forEachSubscriber(areaCode, count, [&](const SampleSubscriber& s) {
    writer.add(s.localNumber, s.name, s.address);
  });
  if (!writer.commit()) {
    error = writer.error().message();
    return 0;
  }
  return 1;
}

int SampleDirectory::write(const std::u16string& folder, int scale, std::string& error) {
  // Checked before anything is written, so a bad scale leaves the folder as it was.
  if (scale < 1 || scale > maxScale) {
    error = "scale must be 1 to " + std::to_string(maxScale);
    return 0;
  }
  for (const AreaWords& a : kAreaWords) {
    // A failure stops here and does not undo the provinces written before it.
    if (!writeArea(folder, a.areaCode, a.baseCount * static_cast<std::size_t>(scale), error)) return 0;
  }
  // The check and the append are one step for every other writer of the store, so that
  // runs at once store each entry once.
  PrivateStoreLock lock(folder.c_str());
  // The provinces are already written at this point; without the lock only the private subscribers
  // are left out.
  if (!lock.held()) {
    auto lockFile = platform::namedHostPath(dataLockPath(folder.c_str()));
    error = (lockFile ? lockFile->string() : std::string(".lock")) + ": cannot take the writers' lock: " + lock.reason();
    return 0;
  }
  for (const auto& [code, s] : privateOnes()) {
    // The local number goes before the area code, the reverse of the pairs above; both have the
    // same type, so a swap would still compile. An entry already stored under this number is left
    // as it is, even if its text differs.
    if (privateExists(folder.c_str(), s.localNumber, code)) continue;
    // The zeroed record ends the texts: string copy() writes no terminator, and the limit of
    // textCapacity - 1 leaves room for one. A longer text would be cut.
    SubscriberRecord record{};
    record.localNumber = s.localNumber;
    record.areaCode = code;
    s.name.copy(record.name, SubscriberRecord::textCapacity - 1);
    s.address.copy(record.address, SubscriberRecord::textCapacity - 1);
    // Entries appended before a failure stay, and a later run skips them through the check above.
    if (!appendPrivate(folder.c_str(), record)) {
      error = "the private subscriber file cannot be written";
      return 0;
    }
  }
  return 1;
}
