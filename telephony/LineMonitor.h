#pragma once
// Watches the phone's voice line with monitor privilege only: follows the current call's
// handle, captures the other party's number, finds the phone's own call window by a fragment
// of its title and reports the call's start, end and an outgoing number to the main window.
//
// There is one monitor per process and its state is the process's, not the object's: the
// line callback reaches it directly, and the operations are static so that they run even
// when the object could not be made.

#include "device/tapi.h"
#include "device/types.h"

// The command ids that the monitor sends the main window (WM_COMMAND, lParam 1).
enum MonitorCommand : WORD {
  CallStarted = 3,
  CallEnded = 4,
  OutgoingCall = 5,
};

class LineMonitor {
 public:
  // Units of the caption copy and of the captured number, terminator included.
  static constexpr int captionCapacity = 30;
  static constexpr int numberCapacity = 82;

  // Stores the window and the instance and copies caption (cut to 29 units); the rest of
  // the state starts afresh. Does not touch the line.
  LineMonitor(HWND mainWindow, HINSTANCE instance, LPCWSTR caption);

  // 1 when the line is open with its status messages set, else 0 after the failure's box.
  static int start();
  // 1 when the line closed and the application shut down, else 0 after the failure's box.
  static int stop();
  // lineAnswer / lineDrop on the current call, whatever they answer; always 0.
  static int answerCall();
  static int dropCall();
  // The other party's number of the current or last call; empty until one was captured.
  static LPCWSTR callerNumber();
  // The last top-level window whose title held the caption, or null.
  static HWND callWindow();
  // The device chosen for the line at the last start, -1 when none carried interactive voice.
  static INT lineDevice();

  // The line callback.
  static void onLineEvent(DWORD device, DWORD message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2,
                          DWORD_PTR param3);
};

// The main window's monitor: made by its initialisation, null when it could not be made.
extern LineMonitor* lineMonitor;
