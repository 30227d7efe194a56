/*
 * Runs the desktop's side of the device from the device's own pump. Inputs given through the sink
 * are queued as closures; dispatchReady lets Qt's events through, runs the queue in order and
 * redraws when the scene is dirty. A change listener sets the flags that refresh then clears: one
 * for the scene, one for the call notifier and one for the start-up folder. start registers the
 * listener, the event source and the script command, and stop takes them back before it destroys
 * the window.
 */
#include "views/qt/QtView.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <cstdlib>
#include <deque>

#include "platform/Device.h"
#include "platform/Model.h"
#include "platform/Script.h"
#include "script/LineInput.h"
#include "script/ScriptRunner.h"
#include "views/qt/Autostart.h"
#include "views/qt/CallNotifier.h"
#include "views/qt/DesktopSettings.h"
#include "views/qt/DesktopTray.h"
#include "views/qt/DeviceWindow.h"

namespace views::qt {
namespace {

constexpr const char* screenshotCommand = "screenshot";
// How often the desktop's events are let through while the device waits.
constexpr int desktopPollMs = 15;

void ensureApplication() {
  if (QApplication::instance()) return;
  // QApplication keeps referring to argc and argv, so both must live as long as it does.
  static int argc = 1;
  static char name[] = "kestrelcallerbox";
  static char* argv[] = {name, nullptr};
  // Held for the rest of the process: a desktop application is not made twice.
  static QApplication* application = new QApplication(argc, argv);
  // The desktop finds the program's entry and icon by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("kestrelcallerbox"));
  QGuiApplication::setApplicationDisplayName(programTitle());
  (void)application;
}

}  // namespace

// Lives on the heap at a fixed address, because the lambdas made in start hold a raw pointer to
// it.
struct QtView::State {
  std::unique_ptr<DeviceWindow> window;
  std::unique_ptr<DesktopTray> tray;
  std::unique_ptr<CallNotifier> notifier;
  // True from the outset, so the first refresh brings the notifier up to date with a call already
  // under way.
  bool callChanged = true;
  bool shortcutsChanged = false;
  std::deque<DeviceAction> actions;
  int listener = -1;
  bool started = false;
  bool dirty = true;
  // Set while the scene is read. Reading sends messages to the program, and changes announced
  // meanwhile must not mark the scene dirty again, or redrawing might never settle.
  bool refreshing = false;
  bool closed = false;
  std::unique_ptr<platform::script::ScriptRunner> closer;
};

QtView::QtView() : s_(std::make_unique<State>()) {}

QtView::~QtView() { stop(); }

void QtView::start() {
  if (s_->started) return;
  s_->started = true;
  ensureApplication();
  State* s = s_.get();
  const ActionSink sink = [s](DeviceAction action) { s->actions.push_back(std::move(action)); };
  s->window = std::make_unique<DeviceWindow>(sink);
  const auto close = [s] {
    // The window's close and the session's end both come here; only the first starts a closer.
    if (s->closed) return;
    s->closed = true;
    // The program ends as it does when a script runs out: its windows are asked to close.
    std::vector<std::unique_ptr<platform::script::LineInput>> none;
    s->closer = std::make_unique<platform::script::ScriptRunner>(std::move(none));
    s->closer->start();
  };
  s->window->onClosed(close);
  // The session ends as the window's close button does.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, s->window.get(), [close](QSessionManager&) { close(); });
  s->tray = std::make_unique<DesktopTray>(sink, s->window.get());
  s->notifier = std::make_unique<CallNotifier>(sink);
  s->notifier->setEnabled(readDesktopSettings().notifyCalls);
  QCheckBox* notify = s->window->notifyBox();
  // Set before the connection is made, so showing the saved choice does not write the settings
  // back.
  notify->setChecked(s->notifier->enabled());
  QObject::connect(notify, &QCheckBox::toggled, s->window.get(), [s](bool on) {
    s->notifier->setEnabled(on);
    // Read afresh so that only notifyCalls changes and the other settings keep their saved values.
    DesktopSettings settings = readDesktopSettings();
    settings.notifyCalls = on;
    writeDesktopSettings(settings);
  });
  s->listener = platform::addChangeListener([s](const platform::Change& change) {
    if (change.kind == platform::ChangeKind::call) s->callChanged = true;
    if (change.kind == platform::ChangeKind::shortcuts) s->shortcutsChanged = true;
    // The call and shortcut flags are set above this return, so neither is lost when it is
    // announced during a read.
    if (s->refreshing) return;
    s->dirty = true;
    if (change.kind == platform::ChangeKind::cursor && s->window) {
      // Shown at once, since a busy program may not return to the pump for the next redraw.
      s->window->screen()->showWait(platform::model::cursorName() == "wait");
    }
  });
  platform::addEventSource(this);
  platform::registerScriptCommand(screenshotCommand, [this](std::string_view arguments) -> std::string {
    std::string path(arguments);
    bool screenOnly = false;
    // "screen a.png" saves the screen alone to a.png, while plain "screen" is still taken as a
    // file name.
    if (path.rfind("screen ", 0) == 0) {
      screenOnly = true;
      path = path.substr(7);
    }
    while (!path.empty() && (path.back() == ' ' || path.back() == '\r')) path.pop_back();
    if (path.empty()) return "usage: screenshot [screen] FILE";
    // The picture shows the model as it is now, not as the last round drew it.
    refresh();
    const QImage image = screenOnly ? s_->window->screen()->image() : s_->window->grab().toImage();
    if (!image.save(QString::fromStdString(path))) return "cannot write the screenshot " + path;
    return {};
  });
  refresh();
  // Started in the tray, the window waits there for a click, where the desktop has a tray.
  if (!platform::deviceOptions().startHidden || !QSystemTrayIcon::isSystemTrayAvailable()) s->window->show();
}

void QtView::stop() {
  if (!s_->started) return;
  s_->started = false;
  platform::unregisterScriptCommand(screenshotCommand);
  if (s_->closer) s_->closer->stop();
  s_->closer.reset();
  platform::removeChangeListener(s_->listener);
  platform::removeEventSource(this);
  // Inputs still waiting are dropped, not run.
  s_->actions.clear();
  // The notifier and the tray go first; the tray was given a pointer to the window.
  s_->notifier.reset();
  s_->tray.reset();
  s_->window.reset();
  // Objects passed to deleteLater wait for an event loop, so they are destroyed here instead.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Waiting work asks for an immediate round; otherwise the desktop's events wait at most about 15
// ms.
int QtView::timeoutMs() const { return !s_->actions.empty() || s_->dirty ? 0 : desktopPollMs; }

void QtView::refresh() {
  if (!s_->window) return;
  s_->refreshing = true;
  auto scene = std::make_shared<const Scene>(readScene());
  s_->refreshing = false;
  s_->dirty = false;
  s_->tray->showScene(*scene);
  // The window comes after the tray because the move empties the pointer the tray reads through.
  s_->window->setScene(std::move(scene));
  if (s_->callChanged) {
    // Cleared before the call, so a change announced during it is kept for the next refresh.
    s_->callChanged = false;
    s_->notifier->follow();
  }
  if (s_->shortcutsChanged) {
    s_->shortcutsChanged = false;
    followStartUpFolder();
  }
}

bool QtView::dispatchReady() {
  if (!s_->window) return false;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  bool did = false;
  while (!s_->actions.empty() && s_->window) {
    // Taken off the queue before it runs, so a nested round cannot run it twice.
    DeviceAction action = std::move(s_->actions.front());
    s_->actions.pop_front();
    // The input may run a nested loop (a message box, a dialog) that comes back here.
    const std::string outcome = action();
    if (s_->window) s_->window->showOutcome(outcome);
    // What the input changed is drawn now, announced or not.
    s_->dirty = true;
    did = true;
  }
  if (s_->dirty) refresh();
  // Reports inputs run, not desktop events or redraws.
  return did;
}

bool QtView::closedByUser() const { return s_->closed; }

DeviceWindow* QtView::window() const { return s_->window.get(); }

DesktopTray* QtView::tray() const { return s_->tray.get(); }

CallNotifier* QtView::notifier() const { return s_->notifier.get(); }

}  // namespace views::qt
