/*
 * Holds one process-wide signature library in a function-local static whose destructor uninstalls
 * it if it is still installed; installSignatureLibrary binds it and installs it only on success.
 */
#include "signatures/ProgramSignatureLibrary.h"

namespace bravik {

namespace {

// Uninstalls the library before it is unloaded at exit.
class ProgramLibrary {
 public:
  ~ProgramLibrary() {
    if (signatureSearch() == &library) setSignatureSearch(nullptr);
  }
  SignatureLibrary library;
};

}  // namespace

SignatureLibrary& programSignatureLibrary() {
  static ProgramLibrary instance;
  return instance.library;
}

bool installSignatureLibrary() {
  SignatureLibrary& library = programSignatureLibrary();
  if (signatureSearch() == &library && library.isBound()) return true;
  // Leaves no search installed if binding fails.
  setSignatureSearch(nullptr);
  if (!library.bind()) return false;
  setSignatureSearch(&library);
  return true;
}

}  // namespace bravik
