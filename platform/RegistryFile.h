#pragma once
// The registry's file format: REGEDIT4-style text.
//
//   file    = "REGEDIT4" NL { NL | section | comment }
//   section = "[" key-path "]" NL { value NL }
//   value   = ( "@" | quoted ) "=" data         ("@" is the unnamed value)
//   data    = quoted                            REG_SZ: the text, stored with a terminating zero
//           | "dword:" 1*8hex                   REG_DWORD
//           | "hex:" bytes                      REG_BINARY
//           | "hex(" 1*8hex "):" bytes          any type by its number, e.g. hex(b) for REG_QWORD
//   bytes   = [ byte { "," byte } [","] ]       two hex digits each; a line ending in "\"
//                                               continues on the next line
//   quoted  = '"' { char | "\\" | "\"" } '"'
//   comment = ";" text
//
// Lines may end in CR LF and be indented. Every key of the tree gets a section, even an empty
// one, so created keys persist. A string that cannot be written in quotes (no terminating zero,
// an inner zero, a line break) is written as hex(1); a REG_DWORD that is not 4 bytes as hex(4).
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/RegistryTree.h"

namespace bravik::platform {

// Adds the keys and values of `text` to `root`. Lines it cannot understand are skipped and the
// values after a damaged section header are dropped up to the next good header; a value cut off
// at the end of the text keeps what was read. Returns the number of lines skipped.
std::size_t parseRegistryText(std::string_view text, RegistryNode& root);

// The whole tree below `root` as text, keys in name order.
std::string formatRegistryText(const RegistryNode& root);

}  // namespace bravik::platform
