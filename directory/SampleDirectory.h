#pragma once
// A synthetic directory for trying the program and measuring it: several provinces of
// made-up subscribers with Vietnamese names and addresses, and a few private subscribers.
// Everything follows from a fixed seed, so every run lays the same files.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

struct SampleSubscriber {
  std::int32_t localNumber;
  std::u16string name;
  std::u16string address;
};

struct SampleArea {
  std::int32_t areaCode;
  std::size_t baseCount;  // subscribers at scale 1
};

class SampleDirectory {
 public:
  static constexpr int maxScale = 1000;

  // The provinces of the sample, with their sizes at scale 1.
  static std::span<const SampleArea> areas();
  // The private subscribers that the sample adds, as (area code, subscriber).
  static std::span<const std::pair<std::int32_t, SampleSubscriber>> privateSubscribers();

  // Calls visit for count subscribers of areaCode, the province's well-known numbers first.
  // The numbers are distinct; count is limited by the province's number range.
  static void forEachSubscriber(std::int32_t areaCode, std::size_t count,
                                const std::function<void(const SampleSubscriber&)>& visit);
  // How many distinct numbers the generator has for areaCode.
  static std::size_t capacity(std::int32_t areaCode);

  // Writes one province of count subscribers into folder. 1, or 0 with error (UTF-8).
  static int writeArea(const std::u16string& folder, std::int32_t areaCode, std::size_t count, std::string& error);
  // Writes every province at scale (1 to maxScale) and adds the private subscribers that
  // the private file does not hold yet. 1, or 0 with error.
  static int write(const std::u16string& folder, int scale, std::string& error);
};
