/*
 * Registers what the main window needs: a dialog layout for both orientations, a menu bar with its
 * popup menu and strings, and the handset icon. The dialog goes through addDialogTemplates and the
 * icon through addHandsetIcon, while addMenuBar fills the menu, bar and string entries itself.
 * These steps write to separate parts of the table, so their order does not matter.
 */
#include "resources/MainWindowResources.h"

#include "device/aygshell.h"
#include "device/winuser.h"
#include "platform/Resources.h"
#include "resources/DialogTable.h"
#include "resources/HandsetIcon.h"
#include "resources/ProgramTexts.h"
#include "resources/ResourceIds.h"

namespace {

using platform::ControlClass;
using namespace MainWindowControl;

// The icon's images are numbered upwards from here: the 16-pixel one gets 1, the 32-pixel one 2.
constexpr WORD firstIconImage = 1;
constexpr const char16_t* mainButtonText = u"Main";
constexpr const char16_t* aboutButtonText = u"About";

// In portrait the call, history and exit buttons form a row under the information box, at y 140.
// In landscape they stand in a column at x 165, in the order history, call, exit, below the hide
// button.
constexpr DialogControlRow mainWindowControls[] = {
    {numberLabel, ControlClass::staticText, SS_LEFT, 0, u"Số máy", {10, 10, 26, 11}, {11, 10, 26, 11}},
    {numberEdit, ControlClass::edit, ES_AUTOHSCROLL | ES_WANTRETURN, WS_EX_STATICEDGE, nullptr,
     {38, 8, 63, 14}, {39, 8, 122, 14}},
    {searchButton, ControlClass::button, BS_DEFPUSHBUTTON | WS_GROUP, 0, u"Tìm kiếm ", {104, 8, 50, 14},
     {166, 8, 44, 14}},
    {hideButton, ControlClass::button, BS_DEFPUSHBUTTON, 0, u"Ẩn", {104, 25, 50, 14}, {165, 48, 45, 14}},
    {infoLabel, ControlClass::staticText, SS_LEFT, 0, u"Thông tin thuê bao", {9, 28, 84, 9}, {10, 25, 84, 9}},
    {infoEdit, ControlClass::edit, ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE, nullptr, {7, 43, 146, 89},
     {9, 35, 152, 77}},
    {callButton, ControlClass::button, BS_PUSHBUTTON, 0, u"Gọi", {10, 140, 45, 14}, {165, 78, 45, 14}},
    {historyButton, ControlClass::button, BS_PUSHBUTTON, 0, u"Nhật ký", {59, 140, 45, 14}, {165, 63, 45, 14}},
    {exitButton, ControlClass::button, BS_PUSHBUTTON, 0, u"Thoát", {108, 140, 45, 14}, {165, 93, 45, 14}},
};

// The empty braces select DialogFont's defaults, 8-point MS Shell Dlg, in both orientations.
const DialogTable mainWindowDialog{
    LayoutTemplate::mainWindow,
    LayoutTemplate::mainWindowLandscape,
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    ProgramText::mainWindowTitle,
    {0, 0, 163, 167},
    {0, 0, 220, 119},
    {},
    {},
    mainWindowControls,
};

// Sets id and text only; the other fields keep their defaults, so the item opens no submenu of its
// own.
platform::MenuEntry menuItem(WORD id, const char16_t* text) {
  platform::MenuEntry item;
  item.id = id;
  item.text = text;
  return item;
}

void addMenuBar(platform::ResourceTable& table) {
  platform::MenuEntry popup;
  popup.text = mainButtonText;
  popup.popup = {
      menuItem(MenuCommand::areaCodes, u"Danh mục mã vùng"),
      menuItem(MenuCommand::privateSubscribers, u"Thêm/ Xóa thuê bao riêng"),
      menuItem(MenuCommand::extendedSearch, u"Tìm kiếm mở rộng"),
      menuItem(MenuCommand::options, u"Tùy chọn"),
  };
  // The menu has a single top-level entry, the popup with the four commands.
  table.menus[ResourceId::menuBar].entries = {popup};

  platform::MenuBarResource bar;
  bar.menuId = ResourceId::menuBar;
  // The last field is the index of the popup a button opens: 0 for the first entry of the menu
  // above, -1 for none. Adding or reordering top-level entries means adjusting it.
  bar.buttons = {
      {-1, MenuCommand::main, TBSTATE_ENABLED, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE, ResourceId::mainText, 0},
      {-1, MenuCommand::about, TBSTATE_ENABLED, TBSTYLE_BUTTON | TBSTYLE_AUTOSIZE, ResourceId::aboutText, -1},
  };
  table.menuBars[ResourceId::menuBar] = bar;
  // The bar's buttons refer to their labels by string id, so these two strings must be in the
  // table along with the bar.
  table.strings[ResourceId::mainText] = mainButtonText;
  table.strings[ResourceId::aboutText] = aboutButtonText;
}

}  // namespace

void addMainWindowResources(platform::ResourceTable& table) {
  addDialogTemplates(table, mainWindowDialog);
  addMenuBar(table);
  addHandsetIcon(table, ResourceId::programIcon, firstIconImage);
}
