/*
 * Hands two URLs to the desktop: the web address taken from the resource text, and a support mail
 * link built from the build date and the operating system's description. The mail link is taken as
 * already encoded; each function returns openUrl's result.
 */
#include "ui/SupportMail.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QUrl>

#include "app/BuildDate.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "app/SupportMailUrl.h"
#include "platform/OsDescription.h"

namespace bravik::ui {

bool openWebPage() {
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(resourceText(TextId::WebAddress))));
}

bool openSupportMail() {
  const std::string url = supportMailUrl(buildDate(), platform::describeOperatingSystem());
  return QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(url)));
}

}  // namespace bravik::ui
