#pragma once
// The content of a disk image file as a device, read by the reader its name selects (see
// imageFormatOf): a plain image is the file itself, a compressed or split image its source's
// bytes. Used where an image stands for a whole disk.
#include <memory>
#include <string>

#include "platform/ReadOnlyDevice.h"

namespace bravik {

// Null with `error` set when the image cannot be opened (rc::ImageDamaged for a damaged
// compressed image or a refused split list).
std::unique_ptr<platform::ReadOnlyDevice> openImageContent(const std::string& path, ResultCode& error);

}  // namespace bravik
