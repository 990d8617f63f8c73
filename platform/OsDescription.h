#pragma once
// The running system's description, named in support mail and crash reports:
// "<distribution> (<kernel> <release>, <machine>)", for example
// "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64, x86_64)". The distribution is the
// PRETTY_NAME of os-release (else "Linux"); a part that cannot be learnt is left out.
#include <string>

namespace bravik::platform {

std::string describeOperatingSystem(const std::string& osRelease = "/etc/os-release");

}  // namespace bravik::platform
