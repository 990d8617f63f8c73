#pragma once
// The display names of the folder and type tables, loaded from the resource library on first use.

namespace sigprobe {

// Replaces, once, every string number of the folder table and then of the type table by a
// private copy of its text. A missing resource library leaves the names empty.
void loadDisplayNames();

}  // namespace sigprobe
