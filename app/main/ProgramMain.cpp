// The kestrelcallerbox binary: the program on the device's launcher.

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/EntryPoint.h"
#include "app/FirstStartData.h"
#include "app/ProgramOptions.h"
#include "device/entry.h"
#include "messages/Messages.h"
#include "platform/CallerText.h"
#include "platform/FirstStart.h"
#include "platform/ProgramHelp.h"
#include "platform/ProgramSwitches.h"
#include "platform/Script.h"
#include "resources/ProgramResources.h"
#include "settings/NumberPlanSetting.h"
#include "telephony/SubscriberText.h"

namespace {

// What help adds to the device's commands: the program's own ids in a person's terms.
constexpr const char* helpNotes = N_(
    "with kestrelcallerbox (it starts hidden behind its tray icon):\n"
    "  tray 5000              tap the tray icon: the main window comes out of the tray\n"
    "  type 1012 0438251234   type a number; tap 1013 (Tìm kiếm) shows its subscriber in 1014\n"
    "  tap 1016               call the typed number (Gọi); answer OK at the phone's prompt\n"
    "  tap 1055               the call history (Nhật ký): select 1052 N, tap 1054 calls, tap 2 leaves\n"
    "  ring 0838225678        the phone rings; key RETURN (the popup key) shows the caller's entry,\n"
    "                         the next press hides it; answer takes the call, hangup ends it\n"
    "  menu 104, menu 32780   the Main menu: 32780 area codes, 32782 private subscribers,\n"
    "                         32778 extended search, 32775 options; menu 103 About\n"
    "  tap 1 or ok            back to the tray (Ẩn); tap 2 exits (Thoát), close ends it too\n"
    "  start-second           start the program again: the running one comes to the front\n");

// The device runs the hook while it boots, before WinMain: it must be in place before main.
[[maybe_unused]] const bool firstStartHookSet = (platform::setFirstStartHook(laySampleDirectoryOnFirstStart), true);
// --help is answered before the device boots.
[[maybe_unused]] const bool optionsHelpSet = (platform::setProgramOptionsHelp(programOptionsHelpText),
                                               platform::addProgramOption({"--plan", true}), true);

// The desktop window's phone panel offers the numbering plan beside the screen.
[[maybe_unused]] const bool planSwitchSet = (platform::registerProgramSwitch(
    {"Today's numbering plan", [] { return readNumberPlanSetting() == NumberPlan::today; },
     [](bool on) { return writeNumberPlanSetting(on ? NumberPlan::today : NumberPlan::directory) == 1; }}),
    true);

constexpr int badOptions = 2;

// The desktop's notification of a ring says of the caller what the main window would.
std::u16string describeCallerNumber(std::u16string_view number) {
  WCHAR typed[SubscriberTextCapacity] = {};
  const std::size_t units = std::min<std::size_t>(number.size(), SubscriberTextCapacity - 1);
  number.copy(typed, units);
  WCHAR text[SubscriberTextCapacity] = {};
  describeNumber(typed, text);
  return text;
}
[[maybe_unused]] const bool callerDescriberSet = (platform::setCallerDescriber(describeCallerNumber), true);

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  platform::setScriptHelpNotes(helpNotes);
  platform::setScriptStartHint(messages::tr("tray 5000 shows the window; help lists commands"));
  std::string error;
  if (!applyProgramOptions(commandLine, error)) {
    std::fprintf(stderr, "kestrelcallerbox: %s\n", error.c_str());
    return badOptions;
  }
  return runProgram(instance);
}

std::shared_ptr<const platform::ResourceTable> programResources() { return buildProgramResources(); }
