/*
 * Maps a file extension to a viewer and a reported kind. It lower-cases the extension and tests
 * fixed lists in a set order: text, PDF, HTML, RTF, office documents, images, then binary formats.
 * The first match wins. Images are matched against the formats Qt's image readers report, queried
 * once.
 */
#include "peekplug/ViewerTable.h"

#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "peekplug/PeekPlug.h"

namespace peekplug {

namespace {

constexpr std::array<std::string_view, 34> kTextExtensions = {
    "txt", "text", "log", "ini", "inf", "cfg", "conf", "csv", "tsv", "xml", "json", "md",
    "c",   "cpp",  "h",   "hpp", "cs",  "java", "py",  "pl",  "sh",  "bat", "cmd", "js",
    "css", "sql",  "reg", "nfo", "diz", "srt",  "tex", "asc", "me",  "unkwn"};

// Formats that are binary through and through: shown byte by byte.
constexpr std::array<std::string_view, 44> kBinaryExtensions = {
    "bin", "dat", "exe", "dll", "sys", "com", "ocx", "drv", "so",  "o",   "obj", "lib",
    "iso", "img", "zip", "rar", "7z",  "gz",  "bz2", "xz",  "tar", "cab", "arj", "lzh",
    "mp3", "wav", "wma", "aif", "aiff", "mid", "avi", "mpg", "mpeg", "mp4", "mov", "wmv",
    "asf", "swf", "mdb", "pst", "ost", "db",  "ttf", "psd"};

// OLE compound documents of the office applications: the host decides by their content.
constexpr std::array<std::string_view, 14> kOfficeExtensions = {
    "doc", "dot", "xls", "xlt", "xlw", "ppt", "pps", "pot", "mpp", "vsd", "pub", "msg", "wps", "mpt"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view extension) {
  return std::find(list.begin(), list.end(), extension) != list.end();
}

bool imageFormat(const std::string& extension) {
  // The formats Qt's image readers handle, including any installed image plug-ins.
  static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  const QByteArray wanted = QByteArray::fromStdString(extension);
  return std::any_of(formats.begin(), formats.end(),
                     [&](const QByteArray& format) { return format.toLower() == wanted; });
}

}  // namespace

ViewerChoice viewerFor(const std::string& extension) {
  std::string lower;
  // tolower gets the byte as unsigned char, as it requires for bytes above 127.
  for (const char c : extension) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  const auto id = [](ViewerId viewer) { return static_cast<std::int32_t>(viewer); };
  // An empty extension, or one over 16 characters, maps to no viewer without searching the lists
  // or the image formats.
  if (lower.empty() || lower.size() > 16) return {kNoViewer, kKindBinary};
  if (listed(kTextExtensions, lower)) return {id(ViewerId::Text), kKindText};
  if (lower == "pdf") return {id(ViewerId::Pdf), kKindDocument};
  if (lower == "htm" || lower == "html" || lower == "xhtml") return {id(ViewerId::Html), kKindDocument};
  if (lower == "rtf") return {id(ViewerId::Rtf), kKindDocument};
  // Tested before images and binaries, so these extensions never reach either list.
  if (listed(kOfficeExtensions, lower)) return {id(ViewerId::Hex), kOfficeKind};
  // jpg, jpeg and jpe are taken as images even when Qt reports no reader for them.
  if (lower == "jpg" || lower == "jpeg" || lower == "jpe" || imageFormat(lower)) return {id(ViewerId::Image), kKindImage};
  // Binary formats come last, so an extension that an installed image reader claims, such as
  // "psd", is shown as an image.
  if (listed(kBinaryExtensions, lower)) return {id(ViewerId::Hex), kKindBinary};
  return {kNoViewer, kKindBinary};
}

}  // namespace peekplug
