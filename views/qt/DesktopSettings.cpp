/*
 * Reads and writes the desktop window's settings in an INI file, which is opened afresh for each
 * call, so no settings object is held between calls.
 */
#include "views/qt/DesktopSettings.h"

#include <QSettings>
#include <QStandardPaths>

namespace views::qt {
namespace {

constexpr const char* scaleKey = "window/scale";
constexpr const char* notifyKey = "calls/notify";

QSettings store() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QSettings(folder + QStringLiteral("/kestrelcallerbox/desktop.conf"), QSettings::IniFormat);
}

}  // namespace

DesktopSettings readDesktopSettings() {
  const QSettings s = store();
  DesktopSettings settings;
  // A negative number, or text that is no number, reads as 0 and so counts as not chosen.
  settings.scale = std::max(0, s.value(scaleKey, 0).toInt());
  settings.notifyCalls = s.value(notifyKey, true).toBool();
  return settings;
}

void writeDesktopSettings(const DesktopSettings& settings) {
  QSettings s = store();
  s.setValue(scaleKey, settings.scale);
  s.setValue(notifyKey, settings.notifyCalls);
  s.sync();
}

}  // namespace views::qt
