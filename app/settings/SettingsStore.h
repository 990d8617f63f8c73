/*
 * Pairs each typed field with a getter and a setter that go through SettingsStoreBase's get, set
 * or setAndSave on that field. The constructor in the source file registers the fields. Whether a
 * setter calls setAndSave decides if a change reaches the registry immediately or only at saveAll,
 * and this differs field by field, even within one section.
 */
#pragma once
// The behaviour settings, level-one key "\Settings". Each field is stored under its section
// key with its entry name as the value name (DwordArray and StringMruList fields use their own
// names). Every field holds its default until a load finds a value of the right type.
//
// Getters copy the value under the store's lock. Setters store it; those that call setAndSave
// also write it to the registry at once, so that the choice survives a crash. The other fields
// are written by saveAll at program end.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/settings/DwordArray.h"
#include "app/settings/SettingsStoreBase.h"
#include "app/settings/StringMruList.h"
#include "fs/AnalysisOptions.h"

namespace bravik {

class SettingsStore : public SettingsStoreBase {
 public:
  SettingsStore();

  // Options: recovery and deep analysis.
  std::string strRecoverOutputFolder() const { return get(strRecoverOutputFolder_); }
  // Taken by value and moved in, so a caller passing a temporary causes no extra copy.
  void setStrRecoverOutputFolder(std::string value) {
    setAndSave(strRecoverOutputFolder_, std::move(value));
  }
  bool bRecoverAlternativeStreams() const { return get(bRecoverAlternativeStreams_); }
  // Written at once, as are the other recovery switches except bRecoverEA.
  void setBRecoverAlternativeStreams(bool value) { setAndSave(bRecoverAlternativeStreams_, value); }
  bool bRecoverEA() const { return get(bRecoverEA_); }
  // Only stored, unlike the recovery switches around it; a crash before saveAll loses the change.
  void setBRecoverEA(bool value) { set(bRecoverEA_, value); }
  bool bRecoverAllFiles() const { return get(bRecoverAllFiles_); }
  void setBRecoverAllFiles(bool value) { setAndSave(bRecoverAllFiles_, value); }
  bool bRestoreFolderStructure() const { return get(bRestoreFolderStructure_); }
  void setBRestoreFolderStructure(bool value) { setAndSave(bRestoreFolderStructure_, value); }
  bool bUseFileType() const { return get(bUseFileType_); }
  // The settings an analyser follows, as the options it takes.
  AnalysisOptions analysisOptions() const;
  // Of the values analysisOptions gathers, only this switch and the excluded-type array are not
  // written at once. A change shows up in the next analysisOptions call but reaches the registry
  // only at saveAll.
  void setBUseFileType(bool value) { set(bUseFileType_, value); }
  bool bExtSearchFRecords() const { return get(bExtSearchFRecords_); }
  void setBExtSearchFRecords(bool value) { setAndSave(bExtSearchFRecords_, value); }
  bool bExtSearchRecBin() const { return get(bExtSearchRecBin_); }
  void setBExtSearchRecBin(bool value) { setAndSave(bExtSearchRecBin_, value); }
  std::vector<std::uint32_t> cpdarrNotSelFileTypes() const;
  // The new array replaces the stored one under the lock but is not written until saveAll; the
  // same holds for the two balloon arrays below.
  void setCpdarrNotSelFileTypes(std::vector<std::uint32_t> values);
  std::vector<std::uint32_t> cpdarrBaloons() const;
  void setCpdarrBaloons(std::vector<std::uint32_t> values);
  std::vector<std::uint32_t> cpdarrBaloonsPopup() const;
  void setCpdarrBaloonsPopup(std::vector<std::uint32_t> values);

  // Misc: start, search by name, images, sessions, sector search, preview.
  bool bShowSplash() const { return get(bShowSplash_); }
  // Only stored, whereas the tip switch and tip position below are written at once.
  void setBShowSplash(bool value) { set(bShowSplash_, value); }
  bool bShowTips() const { return get(bShowTips_); }
  void setBShowTips(bool value) { setAndSave(bShowTips_, value); }
  std::uint32_t dwTipFilePos() const { return get(dwTipFilePos_); }
  void setDwTipFilePos(std::uint32_t value) { setAndSave(dwTipFilePos_, value); }
  std::string strLastSearchString() const { return get(strLastSearchString_); }
  // The search values from here to bSearchDeletedOnly are only stored and reach the registry at
  // saveAll.
  void setStrLastSearchString(std::string value) { set(strLastSearchString_, std::move(value)); }
  bool bSearchMatchFullName() const { return get(bSearchMatchFullName_); }
  void setBSearchMatchFullName(bool value) { set(bSearchMatchFullName_, value); }
  bool bSearchMatchCase() const { return get(bSearchMatchCase_); }
  void setBSearchMatchCase(bool value) { set(bSearchMatchCase_, value); }
  bool bSearchDeletedOnly() const { return get(bSearchDeletedOnly_); }
  void setBSearchDeletedOnly(bool value) { set(bSearchDeletedOnly_, value); }
  bool bShowRecoveryProbability() const { return get(bShowRecoveryProbability_); }
  void setBShowRecoveryProbability(bool value) { setAndSave(bShowRecoveryProbability_, value); }
  std::string strLastDiscImagePath() const { return get(strLastDiscImagePath_); }
  // The image path, image filter and session path are only stored.
  void setStrLastDiscImagePath(std::string value) { set(strLastDiscImagePath_, std::move(value)); }
  // The filter last chosen in the Open Disk Image dialog, as the dialog names it.
  std::string strLastDiscImageFilter() const { return get(strLastDiscImageFilter_); }
  void setStrLastDiscImageFilter(std::string value) { set(strLastDiscImageFilter_, std::move(value)); }
  std::string strLastStatePath() const { return get(strLastStatePath_); }
  void setStrLastStatePath(std::string value) { set(strLastStatePath_, std::move(value)); }
  // The sector-search text, hex string and state are only stored, so all three reach the registry
  // together at saveAll.
  std::string strLastSectorsSearchText() const { return get(strLastSectorsSearchText_); }
  void setStrLastSectorsSearchText(std::string value) {
    set(strLastSectorsSearchText_, std::move(value));
  }
  std::string strLastSectorsSearchHex() const { return get(strLastSectorsSearchHex_); }
  void setStrLastSectorsSearchHex(std::string value) {
    set(strLastSectorsSearchHex_, std::move(value));
  }
  bool bLastSectorsSearchState() const { return get(bLastSectorsSearchState_); }
  void setBLastSectorsSearchState(bool value) { set(bLastSectorsSearchState_, value); }
  bool bFullExtAnalyzing() const { return get(bFullExtAnalyzing_); }
  // Written at once; analysisOptions picks up the new value on its next call.
  void setBFullExtAnalyzing(bool value) { setAndSave(bFullExtAnalyzing_, value); }
  bool bPreviewUnknownAsText() const { return get(bPreviewUnknownAsText_); }
  void setBPreviewUnknownAsText(bool value) { setAndSave(bPreviewUnknownAsText_, value); }

  // Prompts.
  bool bShowMountPointPrompt() const { return get(bShowMountPointPrompt_); }
  // Both prompt switches are written at once, so a changed prompt choice is kept even if saveAll
  // never runs.
  void setBShowMountPointPrompt(bool value) { setAndSave(bShowMountPointPrompt_, value); }
  bool bShowAskSaveRecoverySession() const { return get(bShowAskSaveRecoverySession_); }
  void setBShowAskSaveRecoverySession(bool value) {
    setAndSave(bShowAskSaveRecoverySession_, value);
  }

  // Partitions.
  std::int32_t nLastSelectedDisk() const { return get(nLastSelectedDisk_); }
  // The partition values are written at once except the info path, which is only stored.
  void setNLastSelectedDisk(std::int32_t value) { setAndSave(nLastSelectedDisk_, value); }
  std::uint32_t dwScanFS() const { return get(dwScanFS_); }
  void setDwScanFS(std::uint32_t value) { setAndSave(dwScanFS_, value); }
  std::string strLastPartitionInfoPath() const { return get(strLastPartitionInfoPath_); }
  // Only stored, unlike the disk number and scan set above.
  void setStrLastPartitionInfoPath(std::string value) {
    set(strLastPartitionInfoPath_, std::move(value));
  }

  // AdvFilter: the filter dialog.
  // The name masks of the filter, most recent first (at most 10).
  std::vector<std::string> cpdslNameMasks() const;
  // Puts `mask` at the front of the name masks (see StringMruList::add).
  void addToCpdslNameMasks(const std::string& mask, bool removeDuplicates);
  // Every AdvFilter setter from here on only stores; the filter's values reach the registry
  // together at saveAll.
  bool bFilterDeletedOnly() const { return get(bFilterDeletedOnly_); }
  void setBFilterDeletedOnly(bool value) { set(bFilterDeletedOnly_, value); }
  // The store does not keep this and bFilterDeletedOnly exclusive; both can be true at once.
  bool bFilterNotDeletedOnly() const { return get(bFilterNotDeletedOnly_); }
  void setBFilterNotDeletedOnly(bool value) { set(bFilterNotDeletedOnly_, value); }
  bool bFilterUseDate() const { return get(bFilterUseDate_); }
  void setBFilterUseDate(bool value) { set(bFilterUseDate_, value); }
  // The date type, date choice and size type are plain integers; the store sets no range on them.
  std::int32_t nFilterDateType() const { return get(nFilterDateType_); }
  void setNFilterDateType(std::int32_t value) { set(nFilterDateType_, value); }
  std::int32_t nFilterDateRadio() const { return get(nFilterDateRadio_); }
  void setNFilterDateRadio(std::int32_t value) { set(nFilterDateRadio_, value); }
  std::uint32_t dwFilterDateDays() const { return get(dwFilterDateDays_); }
  void setDwFilterDateDays(std::uint32_t value) { set(dwFilterDateDays_, value); }
  std::uint64_t qwFilterDate1() const { return get(qwFilterDate1_); }
  void setQwFilterDate1(std::uint64_t value) { set(qwFilterDate1_, value); }
  // The two dates are kept as 64-bit numbers as given; the store neither orders nor compares them.
  std::uint64_t qwFilterDate2() const { return get(qwFilterDate2_); }
  void setQwFilterDate2(std::uint64_t value) { set(qwFilterDate2_, value); }
  bool bFilterUseSize() const { return get(bFilterUseSize_); }
  void setBFilterUseSize(bool value) { set(bFilterUseSize_, value); }
  std::int32_t nFilterSizeType() const { return get(nFilterSizeType_); }
  void setNFilterSizeType(std::int32_t value) { set(nFilterSizeType_, value); }
  std::uint32_t dwFilterSizeKb() const { return get(dwFilterSizeKb_); }
  void setDwFilterSizeKb(std::uint32_t value) { set(dwFilterSizeKb_, value); }
  bool bFilterHideEmptyFolders() const { return get(bFilterHideEmptyFolders_); }
  void setBFilterHideEmptyFolders(bool value) { set(bFilterHideEmptyFolders_, value); }
  bool bFilterAdvanced() const { return get(bFilterAdvanced_); }
  void setBFilterAdvanced(bool value) { set(bFilterAdvanced_, value); }

  // Whether office documents may be opened in the preview without asking. Run-time only: false
  // at start, never saved.
  bool officePreviewAllowed() const { return get(officePreviewAllowed_); }
  void setOfficePreviewAllowed(bool value) { set(officePreviewAllowed_, value); }

 private:
  // In table order: loadAll and saveAll walk the entries in this order.
  std::string strRecoverOutputFolder_;
  bool bRecoverAlternativeStreams_{true};
  bool bRecoverEA_{true};
  bool bRecoverAllFiles_{false};
  bool bRestoreFolderStructure_{false};
  bool bUseFileType_{true};
  bool bExtSearchFRecords_{true};
  bool bExtSearchRecBin_{true};
  // Renaming a string here changes where the array is looked for, so values saved under the old
  // name would no longer load.
  DwordArray cpdarrNotSelFileTypes_{"NotSelFileTypes"};
  DwordArray cpdarrBaloons_{"Baloons"};
  DwordArray cpdarrBaloonsPopup_{"BaloonsPopup"};
  bool bShowSplash_{true};
  bool bShowTips_{true};
  std::uint32_t dwTipFilePos_{0u};
  std::string strLastSearchString_;
  bool bSearchMatchFullName_{false};
  bool bSearchMatchCase_{false};
  bool bSearchDeletedOnly_{true};
  bool bShowRecoveryProbability_{true};
  std::string strLastDiscImagePath_;
  std::string strLastDiscImageFilter_;
  std::string strLastStatePath_;
  std::string strLastSectorsSearchText_;
  std::string strLastSectorsSearchHex_;
  bool bLastSectorsSearchState_{true};
  bool bFullExtAnalyzing_{true};
  bool bPreviewUnknownAsText_{true};
  bool bShowMountPointPrompt_{false};
  bool bShowAskSaveRecoverySession_{true};
  std::int32_t nLastSelectedDisk_{0};
  std::uint32_t dwScanFS_{0xFFFFFFF7u};
  std::string strLastPartitionInfoPath_;
  // The second argument caps the list at 10 masks; "NameMasks" plays the same role as the array
  // names above.
  StringMruList cpdslNameMasks_{"NameMasks", 10};
  bool bFilterDeletedOnly_{true};
  bool bFilterNotDeletedOnly_{false};
  bool bFilterUseDate_{false};
  std::int32_t nFilterDateType_{0};
  std::int32_t nFilterDateRadio_{0};
  std::uint32_t dwFilterDateDays_{1u};
  std::uint64_t qwFilterDate1_{0};
  std::uint64_t qwFilterDate2_{0};
  bool bFilterUseSize_{false};
  std::int32_t nFilterSizeType_{0};
  std::uint32_t dwFilterSizeKb_{10u};
  bool bFilterHideEmptyFolders_{false};
  bool bFilterAdvanced_{false};

  // It has no entry in the constructor's table, which is what keeps loadAll and saveAll from
  // touching it.
  bool officePreviewAllowed_ = false;
};

}  // namespace bravik
