#pragma once
// The date this program was built, as the compiler writes it ("Mmm dd yyyy"), shown in the about
// dialog and sent with support mail.
namespace bravik {

const char* buildDate();

}  // namespace bravik
