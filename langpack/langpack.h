#pragma once
// Exports of the resource library liblangpack.so, which holds every numbered user-visible text.
// Plain C so that any front end can bind it with dlsym.

#ifdef __cplusplus
extern "C" {
#endif

// Version of this interface; a loader refuses a library that answers another value.
#define LANGPACK_INTERFACE_VERSION 1u
unsigned LangpackInterfaceVersion(void);

// The UTF-8 text of string `id`; an empty text (never a null pointer) for a number the library
// does not hold. Texts with printf-style conversions say in the table which arguments they take.
const char* LangpackString(unsigned id);

#ifdef __cplusplus
}
#endif
