#pragma once
// File types named on the command line (--types, --exclude-types): extensions ("jpg", ".pdf")
// or the signature library's type names ("ImageJPEG", also with its extension:
// "ImageJPEG.jpg"), matched without regard to case and resolved through the library: a type name
// names its type, an extension every type whose files may carry it.
#include <cstdint>
#include <string>
#include <vector>

namespace bravik {
class SignatureSearch;
}

namespace bravik::cli {

// The words of a comma-separated LIST, blanks around them removed, empty ones left out.
std::vector<std::string> splitList(const std::string& list);

// Appends to `ids` the ids of the types that `word` names (a type once only). False when it
// names none; `ids` is then unchanged.
bool resolveTypeName(const SignatureSearch& library, const std::string& word,
                     std::vector<std::uint32_t>& ids);

// The ids of every type the signature search looks for, in the library's order.
std::vector<std::uint32_t> searchableTypes(const SignatureSearch& library);

}  // namespace bravik::cli
