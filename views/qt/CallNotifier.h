#pragma once
// The desktop's notification of a ring (org.freedesktop.Notifications on the session bus):
// the caller's number and what the program says of it, with actions that answer or decline;
// replaced when the call is answered, withdrawn when it ends. Where no session bus or no
// notification service is there it says nothing.

#include <QObject>
#include <QString>

#include "device/types.h"
#include "views/qt/ScreenWidget.h"

namespace views::qt {

class CallNotifier : public QObject {
  Q_OBJECT

 public:
  explicit CallNotifier(ActionSink sink, QObject* parent = nullptr);
  ~CallNotifier() override;

  void setEnabled(bool enabled);
  bool enabled() const { return enabled_; }
  // Reads the call from the device and brings the notification in line with it.
  void follow();

 private slots:
  void onAction(uint id, const QString& key);
  void onClosed(uint id, uint reason);

 private:
  void show(const QString& summary, const QString& body, bool ringing);
  void withdraw();

  ActionSink sink_;
  bool enabled_ = true;
  bool connected_ = false;
  uint id_ = 0;           // the notification shown, 0 for none
  DWORD call_ = 0;        // the call it is about
  bool answered_ = false;  // it says so already
  DWORD dismissed_ = 0;    // the call whose notification the person closed
};

// The notification's body: the program's text, its line breaks plain and its markup escaped.
QString notificationBody(const std::u16string& text);

}  // namespace views::qt
