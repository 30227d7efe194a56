/*
 * Keeps one desktop notification in step with the device's current call, over the session bus.
 * follow compares the call's state and handle with what is shown and then shows, replaces or
 * withdraws; it has to be called after a change, as nothing here listens for calls. The service's
 * signals come back to onAction, which passes the choice to the sink, and onClosed, which
 * remembers the dismissed call. id_ is nonzero while a notification is shown, and signals about
 * other ids are ignored.
 */
#include "views/qt/CallNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

#include "platform/CallerText.h"
#include "platform/Telephony.h"
#include "views/qt/DeviceInput.h"

namespace views::qt {
namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString answerKey = QStringLiteral("answer");
const QString declineKey = QStringLiteral("decline");
// A service that does not answer in this time is taken for none; the device waits meanwhile.
constexpr int replyMs = 2000;

QString ringingSummary(const QString& number) { return QStringLiteral("Cuộc gọi đến %1").arg(number); }
QString answeredSummary(const QString& number) { return QStringLiteral("Đã trả lời %1").arg(number); }

// Waits for the reply on the calling thread, at most replyMs. A failure comes back as an error
// message, which show tells apart by its type.
QDBusMessage call(const QString& method, const QVariantList& arguments) {
  QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
  message.setArguments(arguments);
  return QDBusConnection::sessionBus().call(message, QDBus::Block, replyMs);
}

}  // namespace

QString notificationBody(const std::u16string& text) {
  QString body = QString::fromStdU16String(text).toHtmlEscaped();
  // The pair goes first; otherwise the next line would make two breaks of one CR LF.
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  body.replace(QChar(u'\r'), QChar(u'\n'));
  return body.trimmed();
}

CallNotifier::CallNotifier(ActionSink sink, QObject* parent) : QObject(parent), sink_(std::move(sink)) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  connected_ = bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(onAction(uint, QString)));
  bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

CallNotifier::~CallNotifier() {
  if (id_) withdraw();
}

void CallNotifier::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled_ && id_) withdraw();
  if (enabled_) follow();
}

void CallNotifier::follow() {
  if (!connected_) return;
  using platform::telephony::CallState;
  const CallState state = platform::telephony::callState();
  const DWORD handle = platform::telephony::currentCallHandle();
  // A new call in place of the old one withdraws the old notification and goes on below to show
  // its own.
  if (id_ && (state == CallState::idle || handle != call_)) withdraw();
  if (!enabled_ || state == CallState::idle || state == CallState::dialing || handle == dismissed_) return;
  // A call answered while its notification rings passes this test, and show replaces the
  // notification under the same id.
  if (id_ && (state == CallState::offering || answered_)) return;
  if (!id_ && state == CallState::connected) return;  // answered before it was shown, or dialled out
  const std::u16string number = platform::telephony::currentNumber();
  const QString shown = QString::fromStdU16String(number);
  const QString body = notificationBody(platform::describeCaller(number));
  call_ = handle;
  answered_ = state == CallState::connected;
  show(answered_ ? answeredSummary(shown) : ringingSummary(shown), body, !answered_);
}

void CallNotifier::show(const QString& summary, const QString& body, bool ringing) {
  const QStringList actions = ringing ? QStringList{answerKey, QStringLiteral("Trả lời"), declineKey, QStringLiteral("Từ chối")}
                                      : QStringList{};
  QVariantMap hints;
  hints.insert(QStringLiteral("category"), ringing ? QStringLiteral("call.incoming") : QStringLiteral("call"));
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(ringing ? 2 : 1));
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kestrelcallerbox"));
  // Passing id_ replaces that notification, and 0 asks for a new one. A timeout of 0 keeps a ring
  // up until it is closed, and -1 leaves the time to the service.
  const QDBusMessage reply = call(QStringLiteral("Notify"),
                                  {QStringLiteral("KestrelCallerBox"), id_, QStringLiteral("kestrelcallerbox"), summary, body,
                                   actions, hints, ringing ? 0 : -1});
  if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
    // After a failed call id_ keeps its value; for a first notification that is 0, so the next
    // follow tries again.
    id_ = reply.arguments().first().toUInt();
  }
}

void CallNotifier::withdraw() {
  // The fields are cleared before the call, so that the NotificationClosed signal it brings finds
  // id_ at 0 and is not taken for a dismissal by the person.
  const uint id = id_;
  id_ = 0;
  call_ = 0;
  answered_ = false;
  call(QStringLiteral("CloseNotification"), {id});
}

void CallNotifier::onAction(uint id, const QString& key) {
  if (!id_ || id != id_) return;
  if (key == answerKey) sink_(input::answerCall);
  if (key == declineKey) sink_(input::hangUp);
}

void CallNotifier::onClosed(uint id, uint) {
  if (id != id_ || !id_) return;
  // Dismissed by the person: not shown again for this call.
  dismissed_ = call_;
  id_ = 0;
  call_ = 0;
  answered_ = false;
}

}  // namespace views::qt
