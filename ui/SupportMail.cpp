#include "ui/SupportMail.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QSysInfo>
#include <QUrl>

#include "app/BuildDate.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "app/SupportMailUrl.h"

namespace bravik::ui {

namespace {


}  // namespace

bool openWebPage() {
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(resourceText(TextId::WebAddress))));
}

std::string operatingSystemDescription() {
  return (QSysInfo::prettyProductName() + " (" + QSysInfo::kernelType() + " " +
          QSysInfo::kernelVersion() + ", " + QSysInfo::currentCpuArchitecture() + ")")
      .toStdString();
}

bool openSupportMail() {
  const std::string url = supportMailUrl(buildDate(), operatingSystemDescription());
  return QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(url)));
}

}  // namespace bravik::ui
