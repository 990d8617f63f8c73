/*
 * Registers every field of SettingsStore except officePreviewAllowed_ with its section and value
 * name. It gives locked access to the fields that are objects rather than plain values, and
 * bundles the analysis switches into AnalysisOptions.
 */
#include "app/settings/SettingsStore.h"

namespace bravik {

// The order of these calls sets the order in which loadAll and saveAll visit the values. A field
// left out here is never loaded or saved.
SettingsStore::SettingsStore() {
  addEntry("Options", "strRecoverOutputFolder", strRecoverOutputFolder_);
  addEntry("Options", "bRecoverAlternativeStreams", bRecoverAlternativeStreams_);
  addEntry("Options", "bRecoverEA", bRecoverEA_);
  addEntry("Options", "bRecoverAllFiles", bRecoverAllFiles_);
  addEntry("Options", "bRestoreFolderStructure", bRestoreFolderStructure_);
  addEntry("Options", "bUseFileType", bUseFileType_);
  addEntry("Options", "bExtSearchFRecords", bExtSearchFRecords_);
  addEntry("Options", "bExtSearchRecBin", bExtSearchRecBin_);
  // Objects get no value name here; each writes inside the Options section under the name it was
  // built with.
  addObject("Options", cpdarrNotSelFileTypes_);
  addObject("Options", cpdarrBaloons_);
  addObject("Options", cpdarrBaloonsPopup_);
  addEntry("Misc", "bShowSplash", bShowSplash_);
  addEntry("Misc", "bShowTips", bShowTips_);
  addEntry("Misc", "dwTipFilePos", dwTipFilePos_);
  addEntry("Misc", "strLastSearchString", strLastSearchString_);
  addEntry("Misc", "bSearchMatchFullName", bSearchMatchFullName_);
  addEntry("Misc", "bSearchMatchCase", bSearchMatchCase_);
  addEntry("Misc", "bSearchDeletedOnly", bSearchDeletedOnly_);
  addEntry("Misc", "bShowRecoveryProbability", bShowRecoveryProbability_);
  addEntry("Misc", "strLastDiscImagePath", strLastDiscImagePath_);
  addEntry("Misc", "strLastDiscImageFilter", strLastDiscImageFilter_);
  addEntry("Misc", "strLastStatePath", strLastStatePath_);
  addEntry("Misc", "strLastSectorsSearchText", strLastSectorsSearchText_);
  addEntry("Misc", "strLastSectorsSearchHex", strLastSectorsSearchHex_);
  addEntry("Misc", "bLastSectorsSearchState", bLastSectorsSearchState_);
  addEntry("Misc", "bFullExtAnalyzing", bFullExtAnalyzing_);
  addEntry("Misc", "bPreviewUnknownAsText", bPreviewUnknownAsText_);
  addEntry("Prompts", "bShowMountPointPrompt", bShowMountPointPrompt_);
  addEntry("Prompts", "bShowAskSaveRecoverySession", bShowAskSaveRecoverySession_);
  addEntry("Partitions", "nLastSelectedDisk", nLastSelectedDisk_);
  addEntry("Partitions", "dwScanFS", dwScanFS_);
  addEntry("Partitions", "strLastPartitionInfoPath", strLastPartitionInfoPath_);
  // The mask list sits in AdvFilter under its own name, next to the plain filter values registered
  // after it.
  addObject("AdvFilter", cpdslNameMasks_);
  addEntry("AdvFilter", "bFilterDeletedOnly", bFilterDeletedOnly_);
  addEntry("AdvFilter", "bFilterNotDeletedOnly", bFilterNotDeletedOnly_);
  addEntry("AdvFilter", "bFilterUseDate", bFilterUseDate_);
  addEntry("AdvFilter", "nFilterDateType", nFilterDateType_);
  addEntry("AdvFilter", "nFilterDateRadio", nFilterDateRadio_);
  addEntry("AdvFilter", "dwFilterDateDays", dwFilterDateDays_);
  addEntry("AdvFilter", "qwFilterDate1", qwFilterDate1_);
  addEntry("AdvFilter", "qwFilterDate2", qwFilterDate2_);
  addEntry("AdvFilter", "bFilterUseSize", bFilterUseSize_);
  addEntry("AdvFilter", "nFilterSizeType", nFilterSizeType_);
  addEntry("AdvFilter", "dwFilterSizeKb", dwFilterSizeKb_);
  addEntry("AdvFilter", "bFilterHideEmptyFolders", bFilterHideEmptyFolders_);
  addEntry("AdvFilter", "bFilterAdvanced", bFilterAdvanced_);
}

std::vector<std::uint32_t> SettingsStore::cpdarrNotSelFileTypes() const {
  // get copies the whole array under the lock, and the values are taken from that copy, so the
  // caller never touches the stored object.
  return get(cpdarrNotSelFileTypes_).values();
}

void SettingsStore::setCpdarrNotSelFileTypes(std::vector<std::uint32_t> values) {
  // The lock is taken here because the object is changed in place rather than through set. Nothing
  // reaches the registry until saveAll.
  std::lock_guard guard(mutex_);
  cpdarrNotSelFileTypes_.setValues(std::move(values));
}

std::vector<std::uint32_t> SettingsStore::cpdarrBaloons() const {
  return get(cpdarrBaloons_).values();
}

void SettingsStore::setCpdarrBaloons(std::vector<std::uint32_t> values) {
  std::lock_guard guard(mutex_);
  cpdarrBaloons_.setValues(std::move(values));
}

std::vector<std::uint32_t> SettingsStore::cpdarrBaloonsPopup() const {
  return get(cpdarrBaloonsPopup_).values();
}

void SettingsStore::setCpdarrBaloonsPopup(std::vector<std::uint32_t> values) {
  std::lock_guard guard(mutex_);
  cpdarrBaloonsPopup_.setValues(std::move(values));
}

std::vector<std::string> SettingsStore::cpdslNameMasks() const {
  return get(cpdslNameMasks_).strings();
}

void SettingsStore::addToCpdslNameMasks(const std::string& mask, bool removeDuplicates) {
  // Ordering and duplicate handling are left to StringMruList::add under the same lock; the list
  // is not saved at once.
  std::lock_guard guard(mutex_);
  cpdslNameMasks_.add(mask, removeDuplicates);
}

// Each getter takes the lock on its own, so the five values are read one after another rather than
// as one locked snapshot.
AnalysisOptions SettingsStore::analysisOptions() const {
  AnalysisOptions options;
  options.useFileType = bUseFileType();
  options.searchFileRecords = bExtSearchFRecords();
  options.fullAnalysing = bFullExtAnalyzing();
  options.searchRecycleRecords = bExtSearchRecBin();
  options.excludedTypes = cpdarrNotSelFileTypes();
  return options;
}

}  // namespace bravik
