#pragma once
// The "mailto:" address of a support request: subject TextId::SupportMailSubject, a body naming the
// program's build date and the operating system, so a reply can start from the right build.
#include <string>

namespace bravik {

inline constexpr const char* kSupportAddress = "support@bravik.example";

// Percent-encodes every byte except the unreserved characters A-Z a-z 0-9 - . _ ~.
std::string percentEncoded(const std::string& text);

// "mailto:<address>?subject=...&body=Build Date <date>\r\nOS: <os>\r\n", fully encoded.
std::string supportMailUrl(const std::string& buildDate, const std::string& osDescription);

}  // namespace bravik
