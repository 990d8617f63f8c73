#pragma once
// Finding a session's volume again among the devices present now:
// - a lettered volume by its letter, checked against its device's identity: the device path that
//   the saved volume's name ends with must be the one behind the letter now, since letters follow
//   the sorted device order and move when devices come and go;
// - an image file by its path, which must open;
// - a partition through its disk (by number): the saved partition joins the disk's found
//   partitions, and must open.
// A missing volume (or a letter that stands for another device now) or a missing disk is told to
// the user (TextId::SessionDriveMissing, SessionDiskMissing) and gives kSessionVolumeAbsent.
#include "base/RefCounted.h"
#include "base/ResultCode.h"
#include "io/SourceInfo.h"
#include "partitions/DeviceList.h"

namespace bravik {

// The present volume that `saved` names, into `found`: rc::Ok; kSessionVolumeAbsent (the user
// was told); rc::UnknownDescriptorKind for a whole disk, which no session holds;
// kSavedSourceUnopened when the image or partition does not open; kPartitionNotAdded when the
// partition cannot join its disk.
ResultCode matchSessionVolume(const SourceInfo& saved, DeviceList& devices, Ref<SourceInfo>& found);

// Whether a volume's saved name (the device path alone, or a display name that ends with a space
// and the device path) names the device at `devicePath`.
bool volumeNameNamesDevice(const std::string& savedName, const std::string& devicePath);

}  // namespace bravik
