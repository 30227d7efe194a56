#pragma once
// The desktop view: a window showing the phone, driven by the mouse and the keyboard. It
// joins the device's pump, lets the desktop's events through on every round, runs the inputs
// a person gave once the device's loop gets to them, and redraws from the model when it
// announces a change. It keeps nothing the program could read.
//
// Its script command `screenshot [screen] FILE` saves the window (or the screen alone) as
// an image.

#include <memory>

#include "platform/EventSource.h"

namespace views::qt {

class CallNotifier;
class DesktopTray;
class DeviceWindow;

// True when a desktop can be reached: a display named in the environment that answers a
// connection, or a Qt platform chosen there.
bool displayPresent();

class QtView : public platform::EventSource {
 public:
  QtView();
  ~QtView() override;
  QtView(const QtView&) = delete;
  QtView& operator=(const QtView&) = delete;

  // Makes the desktop application once per process, opens the window and joins the pump;
  // the device must be booted.
  void start();
  void stop();

  int timeoutMs() const override;
  bool dispatchReady() override;

  // Reads the model now and redraws.
  void refresh();
  // True once a person closed the window; the program is then asked to end as at the end
  // of a script.
  bool closedByUser() const;
  DeviceWindow* window() const;
  DesktopTray* tray() const;
  CallNotifier* notifier() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace views::qt
