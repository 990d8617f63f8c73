#pragma once
// Files of the NTFS fixture volumes that bravik-cli does not read right yet, each with what goes
// wrong. A content check of such a file that fails is noted and does not fail the test; one that
// succeeds fails it, so that the entry goes once the fault is mended.
#include <string>

namespace bravik::test {

// The fault of `path` ("file" or "file:stream", from the root folder) on fixture `image`;
// nullptr when none is known.
const char* knownFault(const std::string& image, const std::string& path);

// Records the outcome of a content check of `path` on `image`: a failure with `detail` unless
// the check is a known fault, a failure if a known fault now reads right.
void expectSameContent(const std::string& image, const std::string& path, bool same,
                       const std::string& detail);

}  // namespace bravik::test
