#pragma once
// Turns an RTF document into simple HTML for display: its text with paragraphs, line breaks,
// tabs and bold, italic and underlined runs; fonts, colours, pictures, objects and every other
// destination group are left out. 8-bit characters (\'hh) are taken as Windows-1252, \uN as
// Unicode. The input is untrusted: nesting and output are capped, and anything malformed ends
// the text where it stops making sense.
#include <string>
#include <string_view>

namespace peekplug {

// UTF-8 HTML (a fragment: no <html> element), at most about `maxOutput` bytes.
std::string rtfToHtml(std::string_view rtf, std::size_t maxOutput = 4u << 20);

}  // namespace peekplug
