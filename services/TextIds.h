#pragma once
// The numbers of the texts the program takes from the resource library (resourceText(id)), named
// after what the text says. Texts with printf-style conversions say what the caller passes in
// their comment; the English texts are in langpack/Strings.cpp. Menu and toolbar commands whose
// text has the command's own number use the command id instead.
#include <cstdint>

namespace bravik::TextId {

// Message boxes and the operation report.
inline constexpr std::uint32_t ProgramName = 61217;    // "Bravik", also the caption of message boxes
inline constexpr std::uint32_t ErrorPrefix = 61246;    // before an error line of a report
inline constexpr std::uint32_t WarningPrefix = 61247;  // before a warning line of a report

// Recovery: existing files, output folder, name repair, written files.
inline constexpr std::uint32_t FileExists = 61204;              // the path
inline constexpr std::uint32_t OutputOnSourceDevice = 61205;
inline constexpr std::uint32_t EnterNewName = 61206;
inline constexpr std::uint32_t NameStillInvalid = 61207;
inline constexpr std::uint32_t OutputFolderMissing = 61215;     // asks whether to create it
inline constexpr std::uint32_t FileNotRecovered = 61216;        // the file name
inline constexpr std::uint32_t EnterReplacementChar = 61231;
inline constexpr std::uint32_t StreamNotWritten = 61232;        // a named data stream
inline constexpr std::uint32_t RecoveryFinished = 61256;
inline constexpr std::uint32_t Recovering = 61262;              // the file name
inline constexpr std::uint32_t ChooseOutputFolder = 61264;
inline constexpr std::uint32_t FolderNotCreated = 61268;        // the path
inline constexpr std::uint32_t NoFreeCopyName = 61323;          // the path
inline constexpr std::uint32_t FileNotCreated = 61325;          // the path
inline constexpr std::uint32_t FileNotWritten = 61326;          // the path
inline constexpr std::uint32_t PathTooLong = 61334;             // the path
inline constexpr std::uint32_t NameShortened = 61335;           // the name, the shortened name
inline constexpr std::uint32_t NoNamedStreams = 61349;          // the output cannot store streams
inline constexpr std::uint32_t DefaultOutputFolder = 61315;     // "~/Bravik Recovered"

// Main window, tips, about, support.
inline constexpr std::uint32_t WebAddress = 61208;
inline constexpr std::uint32_t NoTips = 61209;
inline constexpr std::uint32_t TipsUnreadable = 61210;
inline constexpr std::uint32_t CannotCloseWhileBusy = 61234;
inline constexpr std::uint32_t Options = 61263;                 // the options dialog's caption
inline constexpr std::uint32_t AboutProgram = 61313;            // followed by the build date
inline constexpr std::uint32_t SupportMailSubject = 61320;
inline constexpr std::uint32_t CrashQuestion = 61324;           // the crash report offer
inline constexpr std::uint32_t SearchMoreLostFiles = 61292;     // hint panel link: deep analysis
inline constexpr std::uint32_t ShowFilesFoundByType = 61294;    // hint panel link
inline constexpr std::uint32_t HintBalloon = 61373;             // "Not everything found? ..."
inline constexpr std::uint32_t DontShowAgain = 61652;
inline constexpr std::uint32_t Close = 61653;
inline constexpr std::uint32_t MenuFile = 61700;
inline constexpr std::uint32_t MenuActions = 61701;
inline constexpr std::uint32_t MenuView = 61702;
inline constexpr std::uint32_t MenuHelp = 61703;

// Toolbar buttons.
inline constexpr std::uint32_t Analyse = 61248;
inline constexpr std::uint32_t Stop = 61249;
inline constexpr std::uint32_t DeepAnalysis = 61250;
inline constexpr std::uint32_t Recover = 61251;                 // also the recover dialog's button
inline constexpr std::uint32_t Filter = 61252;
inline constexpr std::uint32_t Search = 61253;
inline constexpr std::uint32_t Help = 61254;
inline constexpr std::uint32_t SelectDrive = 61351;             // also the drive dialog's title
inline constexpr std::uint32_t Preview = 61362;

// Preview hosts and the office viewer.
inline constexpr std::uint32_t PreviewWindowTitle = 61363;
inline constexpr std::uint32_t PreviewNotAvailable = 61364;
inline constexpr std::uint32_t PreviewCaption = 61365;      // the file name
inline constexpr std::uint32_t PreviewFailed = 61368;
inline constexpr std::uint32_t PreviewSelectFile = 61369;
inline constexpr std::uint32_t OfficePreviewNotice = 61370;
inline constexpr std::uint32_t ShowOfficePreview = 61371;
inline constexpr std::uint32_t OfficeNeedsLibreOffice = 62400;
inline constexpr std::uint32_t OfficeConverting = 62401;
inline constexpr std::uint32_t OfficeConversionFailed = 62402;

// File list: recovery chances (good, average, poor in a row) and column headers; type names.
inline constexpr std::uint32_t ChanceGood = 61237;
inline constexpr std::uint32_t ChanceAverage = 61238;
inline constexpr std::uint32_t ChancePoor = 61239;
inline constexpr std::uint32_t ColumnName = 61240;
inline constexpr std::uint32_t ColumnSize = 61241;
inline constexpr std::uint32_t ColumnRecoveryChance = 61242;
inline constexpr std::uint32_t ColumnModified = 61243;
inline constexpr std::uint32_t ColumnCreated = 61244;
inline constexpr std::uint32_t ColumnType = 61282;
inline constexpr std::uint32_t Folder = 61283;
inline constexpr std::uint32_t File = 61284;

// Drives, disks, images and partitions.
inline constexpr std::uint32_t AccessDenied = 61214;            // run with root rights
inline constexpr std::uint32_t RestartAsRoot = 61375;           // access denied: restart as root?
inline constexpr std::uint32_t FileSystemNotSupported = 61218;
inline constexpr std::uint32_t DiskImageNotOpened = 61220;
inline constexpr std::uint32_t DiskImageDamaged = 61290;        // the number of the failed check
inline constexpr std::uint32_t DiskImageFilter = 61257;         // file-dialog filter
inline constexpr std::uint32_t OpenDiskImage = 61258;           // file-dialog title
inline constexpr std::uint32_t LogicalDrives = 61265;           // device tree group
inline constexpr std::uint32_t DiskImageGroup = 61266;          // device tree group "Disk Image"
inline constexpr std::uint32_t PartitionsFoundOn = 61267;       // the disk's name
inline constexpr std::uint32_t PartitionsOn = 61366;            // the disk's name
inline constexpr std::uint32_t PartitionName = 61314;           // file system, start, end, length
inline constexpr std::uint32_t DiskName = 61327;                // the disk number
inline constexpr std::uint32_t UnknownFileSystem = 61347;
inline constexpr std::uint32_t NoLabel = 61348;
inline constexpr std::uint32_t NoDriveSelected = 61352;
inline constexpr std::uint32_t VolumeName = 61359;              // label, letter, file system, size
inline constexpr std::uint32_t MountedReadWrite = 61374;        // letter, device, mount point
inline constexpr std::uint32_t DriverNotOpened = 61233;         // Windows 9x: the QXIO driver
inline constexpr std::uint32_t DriverDiskError = 61245;         // Windows 9x: the driver's disk status
// Partitions files and the lost-partition search.
inline constexpr std::uint32_t SavePartitionsTitle = 61277;
inline constexpr std::uint32_t PartitionsNotSaved = 61278;      // error code
inline constexpr std::uint32_t NotAPartitionsFile = 61279;
inline constexpr std::uint32_t OpenPartitionsTitle = 61280;
inline constexpr std::uint32_t PartitionsAdded = 61281;         // number of partitions added
inline constexpr std::uint32_t PartitionsFiles = 61298;         // file-dialog filter's description
inline constexpr std::uint32_t AllFiles = 61300;                // file-dialog filter's description
inline constexpr std::uint32_t SearchingPartitions = 61228;     // status text while a search runs
inline constexpr std::uint32_t SearchFinished = 61273;          // the drive dialog's time text
inline constexpr std::uint32_t SearchComplete = 61274;
inline constexpr std::uint32_t NoDiskToSearch = 61285;
inline constexpr std::uint32_t SearchNotStarted = 61319;
inline constexpr std::uint32_t PartitionsFoundCount = 61353;    // the count
inline constexpr std::uint32_t OnePartitionFound = 61354;
inline constexpr std::uint32_t StopAnalysisToSearch = 61355;
// The partition-search dialog and the drive dialog's search group.
inline constexpr std::uint32_t PartitionSearchTitle = 61790;
inline constexpr std::uint32_t SearchDiskLabel = 61791;
inline constexpr std::uint32_t SearchSizeLabel = 61792;
inline constexpr std::uint32_t SearchStartLabel = 61793;
inline constexpr std::uint32_t SearchLengthLabel = 61794;
inline constexpr std::uint32_t SearchLowerEndLabel = 61795;
inline constexpr std::uint32_t SearchKindsLabel = 61796;
inline constexpr std::uint32_t NewSearch = 61797;
inline constexpr std::uint32_t WriteDiskLog = 61798;
inline constexpr std::uint32_t SearchRangeButton = 61799;
inline constexpr std::uint32_t SearchWholeDiskButton = 61800;
inline constexpr std::uint32_t UnitGb = 61801;
inline constexpr std::uint32_t UnitMb = 61802;
inline constexpr std::uint32_t SizeInGb = 61803;                // the size
inline constexpr std::uint32_t SizeInMb = 61804;                // the size
inline constexpr std::uint32_t SearchKindNtfs = 61805;
inline constexpr std::uint32_t SearchKindFat32 = 61806;
inline constexpr std::uint32_t SearchKindFat16 = 61807;
inline constexpr std::uint32_t SearchKindFat12 = 61808;
inline constexpr std::uint32_t SearchKindHfs = 61809;
inline constexpr std::uint32_t SearchLostPartitionsLink = 61810;
inline constexpr std::uint32_t SearchGroupHint = 61811;
inline constexpr std::uint32_t StopSearch = 61812;
inline constexpr std::uint32_t DiskLogName = 61813;             // the disk's name

// Disk images: writing them.
inline constexpr std::uint32_t ImageSpaceShort = 61221;         // image size, free space (size texts)
inline constexpr std::uint32_t DeletePartialImage = 61222;
inline constexpr std::uint32_t ImageDiskFull = 61223;           // asks to free space and retry
inline constexpr std::uint32_t WritingImage = 61229;
inline constexpr std::uint32_t ImageNotWritten = 61260;
inline constexpr std::uint32_t DiskImageCaption = 61261;
inline constexpr std::uint32_t ImageWriteNotStarted = 61318;
inline constexpr std::uint32_t ImageReadFailed = 61760;         // error, sectors read, sectors asked
inline constexpr std::uint32_t ImageWriteFailed = 61761;        // error
inline constexpr std::uint32_t SaveDiskImage = 61259;           // file-dialog title
inline constexpr std::uint32_t DiskImageSaveFilter = 61301;     // file-dialog filter: the three forms
inline constexpr std::uint32_t CreateImage = 61357;             // the drive dialog's OK button
inline constexpr std::uint32_t ChooseDriveToImage = 61358;      // the drive dialog's title
inline constexpr std::uint32_t ImageOntoSource = 61762;         // the image path

// Analysis: status, start failures, session prompt, special folders.
inline constexpr std::uint32_t AnalysingDrive = 61225;
inline constexpr std::uint32_t DeepAnalysing = 61286;
inline constexpr std::uint32_t AnalysingCount = 61312;          // entries so far
inline constexpr std::uint32_t AnalysingMft = 61270;
inline constexpr std::uint32_t AnalysisFinished = 61271;
inline constexpr std::uint32_t AnalysisNotStarted = 61316;
inline constexpr std::uint32_t DeepAnalysisNotStarted = 61317;
inline constexpr std::uint32_t SaveSessionQuestion = 61311;     // the volume's name
// Session files: dialog titles and filters, failures, wait texts.
inline constexpr std::uint32_t SaveSessionTitle = 61302;
inline constexpr std::uint32_t SessionNotSaved = 61303;         // error code
inline constexpr std::uint32_t OpenSessionTitle = 61304;
inline constexpr std::uint32_t SessionNotLoaded = 61305;        // error code
inline constexpr std::uint32_t SessionDriveMissing = 61306;     // drive letter
inline constexpr std::uint32_t SessionDiskMissing = 61307;      // disk number
inline constexpr std::uint32_t NotASessionFile = 61308;
inline constexpr std::uint32_t LoadingSession = 61309;
inline constexpr std::uint32_t SavingSession = 61310;
inline constexpr std::uint32_t SessionSaveFilter = 61321;
inline constexpr std::uint32_t SessionOpenFilter = 61322;
inline constexpr std::uint32_t NoSignatureLibrary = 61276;
inline constexpr std::uint32_t Metafiles = 61296;
inline constexpr std::uint32_t FoundByType = 61295;
inline constexpr std::uint32_t RecycleBin = 61367;
// Damaged recycle-bin index files, each naming the file.
inline constexpr std::uint32_t Info2RecordSize = 61780;         // the path, the record size found
inline constexpr std::uint32_t RecycleIndexShort = 61781;       // the path, the bytes it holds
inline constexpr std::uint32_t RecycleNameBeyondFile = 61782;   // the path

// File-system readers: boot sectors, geometry, clusters, NTFS records and data.
inline constexpr std::uint32_t FatBootUnreadable = 61328;       // error code
inline constexpr std::uint32_t NtfsBootUnreadable = 61336;      // error code
inline constexpr std::uint32_t RawBootUnreadable = 61350;       // error code
inline constexpr std::uint32_t HfsCatalogUnreadable = 61360;    // error code
inline constexpr std::uint32_t HfsBadBlockSize = 61361;         // the value found
inline constexpr std::uint32_t BadSectorSize = 61329;           // the value found
inline constexpr std::uint32_t BadClusterSize = 61330;          // the value found
inline constexpr std::uint32_t VolumeSize = 61338;              // sector count
inline constexpr std::uint32_t ClusterSize = 61339;             // bytes per cluster
inline constexpr std::uint32_t ClusterNumber = 61331;           // "Cluster: %llu"
inline constexpr std::uint32_t ReadError = 61332;               // error code
inline constexpr std::uint32_t CompressedReadError = 61333;     // error code
inline constexpr std::uint32_t BadSectorsInCluster = 61269;     // the cluster
inline constexpr std::uint32_t BeyondVolume = 61235;
inline constexpr std::uint32_t MftSizeUnknown = 61337;
inline constexpr std::uint32_t DecompressError = 61343;         // error code
inline constexpr std::uint32_t RecordReadError = 61344;         // error code, $MFT offset
inline constexpr std::uint32_t MftWalkStuck = 61345;            // error code, $MFT offset
inline constexpr std::uint32_t StreamMissing = 61346;

// Windowed program: about dialog title; the file list's "log file info" and its save dialog.
inline constexpr std::uint32_t AboutTitle = 61710;
inline constexpr std::uint32_t LogFileInfo = 61711;
inline constexpr std::uint32_t SaveLogTo = 61712;
inline constexpr std::uint32_t LogFileFilter = 61713;

// File-exists prompt buttons.
inline constexpr std::uint32_t Overwrite = 61714;
inline constexpr std::uint32_t Skip = 61715;
inline constexpr std::uint32_t OverwriteAll = 61716;
inline constexpr std::uint32_t SkipAll = 61717;
inline constexpr std::uint32_t RenameAll = 61718;

// Drive dialog: link and button.
inline constexpr std::uint32_t OpenDiskImageLink = 61719;
inline constexpr std::uint32_t Refresh = 61720;

// Name repair dialog: check box, buttons, field labels.
inline constexpr std::uint32_t ReplaceInLaterNames = 61721;
inline constexpr std::uint32_t SkipName = 61722;
inline constexpr std::uint32_t StopRecovery = 61723;
inline constexpr std::uint32_t NameAsFound = 61724;
inline constexpr std::uint32_t NewName = 61725;

// Options dialog: check boxes and page title.
inline constexpr std::uint32_t WarnMountedReadWrite = 61726;
inline constexpr std::uint32_t ShowRecoveryChance = 61727;
inline constexpr std::uint32_t OfferSaveSession = 61728;
inline constexpr std::uint32_t FasterDeepAnalysis = 61729;
inline constexpr std::uint32_t PreviewUnknownAsText = 61730;
inline constexpr std::uint32_t AskBeforeOfficePreview = 61731;
inline constexpr std::uint32_t SettingsPage = 61732;

// Recover dialog: check boxes and folder button.
inline constexpr std::uint32_t RecoverDeletedOnly = 61733;
inline constexpr std::uint32_t RestoreFolderStructure = 61734;
inline constexpr std::uint32_t RecoverStreams = 61735;
inline constexpr std::uint32_t Browse = 61736;

// Report dialog button; splash screen line.
inline constexpr std::uint32_t CopyText = 61737;
inline constexpr std::uint32_t ProgramSummary = 61738;

// Tips dialog.
inline constexpr std::uint32_t TipOfTheDay = 61739;
inline constexpr std::uint32_t DidYouKnow = 61740;
inline constexpr std::uint32_t ShowTipsAtStartup = 61741;
inline constexpr std::uint32_t NextTip = 61742;

// Volume header bar: button tips, drive menu, property labels.
inline constexpr std::uint32_t Properties = 61743;
inline constexpr std::uint32_t DriveCommands = 61744;
inline constexpr std::uint32_t CreateDiskImage = 61745;
inline constexpr std::uint32_t SectorViewer = 61746;
inline constexpr std::uint32_t PropertyName = 61747;
inline constexpr std::uint32_t PropertyTotalSize = 61748;
inline constexpr std::uint32_t PropertySectorSize = 61749;
inline constexpr std::uint32_t PropertyClusterSize = 61750;
inline constexpr std::uint32_t PropertyFileSystem = 61751;

// Advanced filter, search by name and the deep-analysis options.
inline constexpr std::uint32_t NothingMatching = 61213;        // the search text
inline constexpr std::uint32_t ApplyingFilter = 61226;
inline constexpr std::uint32_t RemovingFilter = 61227;
inline constexpr std::uint32_t AllFileTypes = 61287;
inline constexpr std::uint32_t SearchLostRecords = 61293;
inline constexpr std::uint32_t SearchRecycleRecords = 61372;
inline constexpr std::uint32_t FilterTitle = 61880;
inline constexpr std::uint32_t FilterDeletedOnly = 61881;
inline constexpr std::uint32_t FilterExistingOnly = 61882;
inline constexpr std::uint32_t FilterAllFiles = 61883;
inline constexpr std::uint32_t FilterNameMask = 61884;
inline constexpr std::uint32_t FilterUseDate = 61885;
inline constexpr std::uint32_t FilterCreationTime = 61886;
inline constexpr std::uint32_t FilterModificationTime = 61887;
inline constexpr std::uint32_t FilterLastDays = 61888;
inline constexpr std::uint32_t FilterDays = 61889;
inline constexpr std::uint32_t FilterBetween = 61890;
inline constexpr std::uint32_t FilterAnd = 61891;
inline constexpr std::uint32_t FilterUseSize = 61892;
inline constexpr std::uint32_t FilterAtLeast = 61893;
inline constexpr std::uint32_t FilterAtMost = 61894;
inline constexpr std::uint32_t FilterKb = 61895;
inline constexpr std::uint32_t FilterHideEmptyFolders = 61896;
inline constexpr std::uint32_t SearchTitle = 61897;
inline constexpr std::uint32_t SearchFindWhat = 61898;
inline constexpr std::uint32_t SearchWholeName = 61899;
inline constexpr std::uint32_t SearchMatchCase = 61900;
inline constexpr std::uint32_t SearchDeletedOnly = 61901;
inline constexpr std::uint32_t DeepOptionsTitle = 61902;
inline constexpr std::uint32_t Searching = 61903;

// Sector viewer: go to and find messages, status (offset; offset and sector), sector header
// (sector and cluster); its window's menu title and dialogs.
inline constexpr std::uint32_t EnterOffset = 61288;
inline constexpr std::uint32_t PatternNotFound = 61289;
inline constexpr std::uint32_t SectorStatusOffset = 61340;
inline constexpr std::uint32_t SectorStatusOffsetSector = 61341;
inline constexpr std::uint32_t SectorHeader = 61342;
inline constexpr std::uint32_t EditMenu = 61840;
inline constexpr std::uint32_t GoToOffsetTitle = 61841;
inline constexpr std::uint32_t GoToOffsetLabel = 61842;
inline constexpr std::uint32_t FindTitle = 61843;
inline constexpr std::uint32_t FindText = 61844;
inline constexpr std::uint32_t FindHex = 61845;
inline constexpr std::uint32_t FindMatchCase = 61846;
inline constexpr std::uint32_t FindUtf16 = 61847;

// Recover dialog: why every file is recovered.
inline constexpr std::uint32_t DeletedOnlyNotApplicable = 62100;

// Status bar at the end of a recovery that failed; a source that cannot be opened.
inline constexpr std::uint32_t RecoveryFailed = 62101;           // the output folder
inline constexpr std::uint32_t RecoveryEndedWithFailures = 62102;  // the number of files
inline constexpr std::uint32_t SourceNotOpened = 62103;          // the source, the reason

// Drive dialog: an empty device list explained.
inline constexpr std::uint32_t NoDevicesWithoutRights = 62104;
inline constexpr std::uint32_t NoDevicesAsRoot = 62105;
inline constexpr std::uint32_t NoDevicesOpenImage = 62106;

// Status bar: progress of long work, and what each bar measures.
inline constexpr std::uint32_t ProgressDoneAndLeft = 62107;  // percentage, time left
inline constexpr std::uint32_t AnalysisBarTip = 62108;
inline constexpr std::uint32_t RecoveryBarTip = 62109;

// Help menu: the web page or the mail could not be handed to a program.
inline constexpr std::uint32_t NoWebBrowser = 62110;   // the address
inline constexpr std::uint32_t NoMailProgram = 62111;  // the support address

// Report lines of an analysis that ended on an error or on a source shorter than its volume.
inline constexpr std::uint32_t SourceShorterThanVolume = 62112;
inline constexpr std::uint32_t AnalysisEndedEarly = 62113;  // the reason
inline constexpr std::uint32_t SourceShorterThanVolumeFinished = 62114;

}  // namespace bravik::TextId
