/*
 * Keeps a desktop autostart entry in step with the device's start-up folder. followStartUpFolder
 * asks whether the folder starts the program, then either removes the entry or writes it anew from
 * autostartEntry, at the place autostartPath gives. A failed write is passed over without a
 * report.
 */
#include "views/qt/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/Device.h"
#include "platform/StartUpFolder.h"

namespace views::qt {
namespace {

// Characters that make an Exec argument need quotes.
const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

}  // namespace

// The order matters: the quoting rules escape first, then the entry's string rules double the
// backslashes. a$b becomes a\$b, then "a\$b" in quotes, and ends as "a\\$b". A percent sign is
// doubled, since a single one starts a field code.
QString execArgument(const QString& argument) {
  QString out;
  bool quote = argument.isEmpty();
  for (QChar c : argument) {
    if (reserved.contains(c)) quote = true;
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += u'\\';
    out += c;
    if (c == u'%') out += u'%';
  }
  if (quote) out = u'"' + out + u'"';
  // The value itself is a string of the entry, where a backslash is written twice.
  out.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
  return out;
}

QString autostartPath(const std::filesystem::path& program) {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return config + QStringLiteral("/autostart/") + QString::fromStdString(program.stem().string()) +
         QStringLiteral(".desktop");
}

QString autostartEntry(const std::filesystem::path& program) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=KestrelCallerBox\n"
             "Name[vi]=KestrelCallerBox\n"
             "Comment=Identify callers and look numbers up in the Vietnamese fixed-line directory\n"
             "Comment[vi]=Nhận biết người gọi và tra cứu số trong danh bạ điện thoại cố định Việt Nam\n"
             "Exec=%1 --view qt --hidden\n"
             "Icon=kestrelcallerbox\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n")
      .arg(execArgument(QString::fromStdString(program.string())));
}

void followStartUpFolder() {
  const platform::DeviceOptions& device = platform::deviceOptions();
  if (!device.ownDevice || device.programPath.empty()) return;
  const QString path = autostartPath(device.programPath);
  if (!platform::startUpStartsProgram()) {
    QFile::remove(path);
    return;
  }
  QDir().mkpath(QFileInfo(path).absolutePath());
  // QSaveFile writes beside the target and renames on commit, so the directory has to exist first,
  // and a session sees the old or the new entry, not half of one.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(autostartEntry(device.programPath).toUtf8());
  file.commit();
}

}  // namespace views::qt
