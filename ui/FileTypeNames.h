#pragma once
// The type texts of the file list's type column, from the desktop's MIME database: one lookup
// per extension (compared without regard to case) for the life of the program. Rows keep the
// index they got, so a type text is looked up once per row.
#include <QString>

#include <string>

namespace bravik::ui {

// Type indices with a fixed text.
inline constexpr int kTypeNotLooked = -999;   // the row has not asked yet
inline constexpr int kTypeFolder = -2;        // "Folder"
inline constexpr int kTypeUnknown = -1;       // no extension, or one the database does not know

// The index of the type of a file named `name` (UTF-8).
int fileTypeIndex(const std::string& name);
// The text of a type index.
QString fileTypeText(int index);

}  // namespace bravik::ui
