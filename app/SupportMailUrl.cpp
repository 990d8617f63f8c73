/*
 * Builds the mailto URL of a support request. The subject text comes from the resources, and the
 * body names the build date and the OS description. Both are percent-encoded byte by byte, so
 * spaces, the CR LF line ends and non-ASCII bytes survive inside the query.
 */
#include "app/SupportMailUrl.h"

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik {

namespace {


bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string percentEncoded(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      out += ch;
    } else {
      out += '%';
      // The high nibble is written first: a space (0x20) becomes "%20", and the UTF-8 byte 0xC3
      // becomes "%C3".
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string supportMailUrl(const std::string& buildDate, const std::string& osDescription) {
  const std::string body = "Build Date " + buildDate + "\r\nOS: " + osDescription + "\r\n";
  return std::string("mailto:") + kSupportAddress +
         "?subject=" + percentEncoded(resourceText(TextId::SupportMailSubject)) +
         "&body=" + percentEncoded(body);
}

}  // namespace bravik
