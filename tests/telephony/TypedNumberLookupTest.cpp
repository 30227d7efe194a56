/*
 * Covers the lookup from typed digits to the text shown. The fixture test fills the number edit,
 * runs lookupTypedNumber and reads the info edit; the plain test calls composeSubscriberText
 * directly to check where long texts are cut.
 */
#include "telephony/TypedNumberLookup.h"

#include <string>

#include "TelephonyDevice.h"
#include "device/winuser.h"
#include "directory/SubscriberRecord.h"
#include "resources/ResourceIds.h"
#include "telephony/SubscriberText.h"

namespace {

using namespace MainWindowControl;

class TypedNumberLookupTest : public TelephonyDevice {};

TEST_F(TypedNumberLookupTest, FourOutcomesAndTheElevenUnitCut) {
  addPrivateSubscriber(4, 38259999, u"Bác sĩ Lê Thị Hồng", u"12 Tràng Tiền");
  addPrivateSubscriber(210, 3812345, u"Hà Thị Thu Hương", u"Việt Trì");
  const std::u16string notEntered = u"Chưa nhập, hoặc số máy không hợp lệ";
  const std::u16string unknown = u"Thuê bao không xác định";
  // With checkLength set, "04382" is rejected as too short; without it the same digits are read as
  // area 4 and number 382. The last case keeps eleven units, "02103812345", which gives area 210
  // and number 3812345, the second subscriber.
  const struct {
    std::u16string typed;
    bool checkLength;
    std::u16string shown;
  } cases[] = {
      {u"0438259999", true, u"Tên thuê bao: Bác sĩ Lê Thị Hồng \r\nĐịa chỉ thuê bao: 12 Tràng Tiền - Thành phố Hà Nội"},
      {u"0438250000", true, u"Không có thông tin từ thuê bao 38250000 - Thành phố Hà Nội"},
      {u"0912345678", true, unknown},
      {u"04382", true, notEntered},
      {u"", true, notEntered},
      {u"04382", false, u"Không có thông tin từ thuê bao 382 - Thành phố Hà Nội"},
      {u"09", false, unknown},
      {u"021038123459999", true, u"Tên thuê bao: Hà Thị Thu Hương \r\nĐịa chỉ thuê bao: Việt Trì - Phú Thọ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
    SetDlgItemText(mainWindow, numberEdit, c.typed.c_str());
    // Emptied so that a lookup that writes nothing cannot pass on the previous case's text, as the
    // two neighbouring notEntered cases otherwise could.
    SetDlgItemText(mainWindow, infoEdit, u"");
    lookupTypedNumber(mainWindow, c.checkLength);
    EXPECT_EQ(controlText(mainWindow, infoEdit), c.shown);
  }
}

TEST(SubscriberText, AComposedTextIsCutToItsBuffer) {
  SubscriberRecord record;
  record.clearTexts();
  const std::u16string name(199, u'N');
  const std::u16string address = std::u16string(197, u'A') + u"\U0001F4DE";
  name.copy(record.name, 199);
  address.copy(record.address, 199);
  WCHAR text[SubscriberTextCapacity];
  composeSubscriberText(0, &record, 38259999, text);
  const std::u16string whole = u"Tên thuê bao: " + name + u" \r\nĐịa chỉ thuê bao: " + address + u" - Thành phố Hà Nội";
  // The cut falls among the address's A units, well before the pair, so 299 units remain.
  EXPECT_EQ(std::u16string(text), whole.substr(0, 299));

  // A cut that would split a pair drops its first half.
  const std::u16string prefix = u"Tên thuê bao: ";
  const std::u16string middle = u" \r\nĐịa chỉ thuê bao: ";
  // The pair's first half falls on the last unit the buffer keeps.
  const std::u16string shortName(298 - prefix.size() - middle.size() - 197, u'N');
  // Without clearing, the longer name from the first half would still follow the 66 new units.
  record.clearTexts();
  shortName.copy(record.name, 199);
  address.copy(record.address, 199);
  composeSubscriberText(0, &record, 38259999, text);
  const std::u16string cut = prefix + shortName + middle + address;
  EXPECT_EQ(std::u16string(text), cut.substr(0, 298)) << "no lone half of a pair";
}

}  // namespace
