#pragma once
// The program's one signature library: bound at start (app/Startup.cpp) and installed as the
// analysers' signature search for the rest of the program; unloaded at exit.
#include "signatures/SignatureLibrary.h"

namespace bravik {

// The process-wide instance (unbound until installSignatureLibrary()).
SignatureLibrary& programSignatureLibrary();

// Binds libsigprobe.so and installs it (setSignatureSearch). When the library is missing or
// speaks another interface version nothing is installed and the result is false: the analysers
// then run without signatures and say so in their reports.
bool installSignatureLibrary();

}  // namespace bravik
