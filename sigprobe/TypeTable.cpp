/*
 * Builds the three tables the library reads: every file type with its extension list, quick check,
 * processor, display string number, output file name and a final 0 or 1 field; the folders; and
 * the links that place types in folders. Links name types by id and folders by kFolderIdBase plus
 * a number, never by array position. Several types share a check, a processor or an extension
 * list, so no one of those fields marks a type; its id does. The array sizes are the counts in
 * TypeTable.h, so adding or removing an entry means changing the matching count.
 */
#include "sigprobe/TypeTable.h"

#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

// Each entry stores the sizeof of a string literal, which counts the terminating null: "jpg" gives
// 4 and "jpeg" gives 5.
#define EXT(text) {sizeof(text), text}
// The zero-length entry with null text closes each list, since a list carries no count of its own.
#define END {0, nullptr}

const ExtensionEntry kJpg[] = {EXT("jpg"), EXT("jpeg"), END};
const ExtensionEntry kGif[] = {EXT("gif"), END};
const ExtensionEntry kBmp[] = {EXT("bmp"), END};
// Only the plain TIFF type uses this list; the raw types that share checkTiff each have a list of
// their own below, from kDng to kSrf.
const ExtensionEntry kTif[] = {EXT("tif"), EXT("tiff"), END};
const ExtensionEntry kCdr[] = {EXT("cdr"), END};
const ExtensionEntry kPng[] = {EXT("png"), END};
const ExtensionEntry kPsd[] = {EXT("psd"), END};
const ExtensionEntry kCrw[] = {EXT("crw"), END};
// The TIFF family's ids in gTypes (0x04 and 0x07 to 0x0E) equal the Subtype values Tiff.cpp hands
// its directory walker.
const ExtensionEntry kDng[] = {EXT("dng"), END};
const ExtensionEntry kNef[] = {EXT("nef"), END};
const ExtensionEntry kCr2[] = {EXT("cr2"), END};
const ExtensionEntry kMrw[] = {EXT("mrw"), END};
// "dcr" sits here for the Kodak raw and again in kDirector, so one extension can belong to more
// than one list.
const ExtensionEntry kDcr[] = {EXT("dcr"), END};
const ExtensionEntry kPef[] = {EXT("pef"), END};
const ExtensionEntry kSrf[] = {EXT("srf"), END};
const ExtensionEntry kOrf[] = {EXT("orf"), END};
const ExtensionEntry kRaf[] = {EXT("raf"), END};
const ExtensionEntry kX3f[] = {EXT("x3f"), END};
// "doc" and "rtf" are in both kWordDoc and kRtf, in opposite order, and "wri" is in both kRtf and
// kWri.
const ExtensionEntry kWordDoc[] = {EXT("doc"), EXT("rtf"), END};
const ExtensionEntry kRtf[] = {EXT("rtf"), EXT("doc"), EXT("wri"), END};
const ExtensionEntry kXls[] = {EXT("xls"), END};
const ExtensionEntry kMpp[] = {EXT("mpp"), END};
const ExtensionEntry kPpt[] = {EXT("ppt"), EXT("pps"), END};
const ExtensionEntry kMp3[] = {EXT("mp3"), END};
const ExtensionEntry kAvi[] = {EXT("avi"), END};
const ExtensionEntry kWav[] = {EXT("wav"), END};
const ExtensionEntry kM4a[] = {EXT("m4a"), END};
// m4a, mov and mp4 (0x1A, 0x1C, 0x1B) each have their own list and check but share
// processQuickTime; gTypes puts mp4 after aiff, out of id order.
const ExtensionEntry kMov[] = {EXT("mov"), END};
const ExtensionEntry kMidi[] = {EXT("rmi"), EXT("mid"), END};
const ExtensionEntry kAiff[] = {EXT("aif"), EXT("aiff"), END};
const ExtensionEntry kMp4[] = {EXT("mp4"), END};
// Types 0x1F to 0x21 all use checkAsf; their lists and processors are what differ.
const ExtensionEntry kAsf[] = {EXT("asf"), END};
const ExtensionEntry kWma[] = {EXT("wma"), END};
const ExtensionEntry kWmv[] = {EXT("wmv"), END};
const ExtensionEntry kMpg[] = {EXT("mpg"), EXT("mpeg"), END};
// The exe and dll types (0x23, 0x24) have separate lists and checks but share processExecutable.
const ExtensionEntry kExe[] = {EXT("exe"), EXT("ocx"), END};
const ExtensionEntry kDll[] = {EXT("dll"), END};
const ExtensionEntry kZip[] = {EXT("zip"), END};
const ExtensionEntry kRar[] = {EXT("rar"), END};
const ExtensionEntry kCab[] = {EXT("cab"), END};
const ExtensionEntry kPdf[] = {EXT("pdf"), END};
const ExtensionEntry kWri[] = {EXT("wri"), END};
const ExtensionEntry kHtml[] = {EXT("htm"), EXT("html"), END};
// "xls" is here as well as in kXls.
const ExtensionEntry kXml[] = {EXT("xml"), EXT("xls"), END};
const ExtensionEntry kPst[] = {EXT("pst"), END};
const ExtensionEntry kOst[] = {EXT("ost"), END};
const ExtensionEntry kMbx[] = {EXT("mbx"), END};
const ExtensionEntry kDwg[] = {EXT("dwg"), END};
const ExtensionEntry kDxf[] = {EXT("dxf"), END};
// Used by both Director types 0x30 and 0x31, which also share checkRifx and differ in processor,
// name and output file.
const ExtensionEntry kDirector[] = {EXT("dir"), EXT("dcr"), EXT("dxr"), END};
const ExtensionEntry kCst[] = {EXT("cst"), END};
const ExtensionEntry kCct[] = {EXT("cct"), END};
const ExtensionEntry kSwf[] = {EXT("swf"), END};
const ExtensionEntry kAep[] = {EXT("aep"), END};
const ExtensionEntry kFtw[] = {EXT("ftw"), END};
const ExtensionEntry kCdl[] = {EXT("cdl"), END};
const ExtensionEntry kBkf[] = {EXT("bkf"), END};
const ExtensionEntry kTtf[] = {EXT("ttf"), END};
// Used by types 0x38 and 0x39, which also share checkJetDatabase and differ only in processor,
// display name and output file.
const ExtensionEntry kJet[] = {EXT("mdb"), EXT("mny"), END};
const ExtensionEntry kIso[] = {EXT("iso"), END};

#undef EXT
#undef END

// Wraps a string number in a DisplayName; text(0) appears only for type 0x2A, the one type with no
// display name and no processor.
constexpr DisplayName text(std::uintptr_t stringId) { return DisplayName{stringId}; }

}  // namespace

// The type table. Its order is the order in which the quick checks run: a cluster that several
// types accept is offered to their processors in this order.
TypeInfo gTypes[kTypeCount] = {
    {0x00, kJpg, checkJpeg, processJpeg, text(61390), "ImageJPEG.jpg", 0},
    {0x01, kGif, checkGif, processGif, text(61391), "ImageGIF.gif", 0},
    {0x02, kBmp, checkBmp, processBmp, text(61392), "ImageBMP.bmp", 0},
    {0x04, kTif, checkTiff, processTiff, text(61393), "ImageTIFF.tif", 0},
    {0x11, kCdr, checkCdr, processCdr, text(61394), "CorelDraw.cdr", 0},
    {0x03, kPng, checkPng, processPng, text(61647), "ImagePNG.png", 0},
    {0x05, kPsd, checkPsd, processPsd, text(61395), "ImagePSD.psd", 0},
    {0x06, kCrw, checkCrw, processCrw, text(61396), "ImageCanon.crw", 0},
    {0x07, kDng, checkTiff, processDng, text(61397), "ImageDNG.dng", 0},
    {0x08, kNef, checkTiff, processNef, text(61398), "ImageNikon.nef", 0},
    {0x09, kCr2, checkTiff, processCr2, text(61399), "ImageCanon.cr2", 0},
    {0x0A, kMrw, checkMrw, processMrw, text(61400), "ImageMinolta.mrw", 0},
    {0x0B, kDcr, checkTiff, processDcr, text(61401), "ImageKodak.dcr", 0},
    {0x0C, kPef, checkTiff, processPef, text(61402), "ImagePentax.pef", 0},
    {0x0D, kSrf, checkTiff, processSrf, text(61403), "ImageSony.srf", 0},
    {0x0E, kOrf, checkOrf, processOrf, text(61404), "ImageOlympus.orf", 0},
    {0x0F, kRaf, checkRaf, processRaf, text(61405), "ImageFuji.raf", 0},
    {0x10, kX3f, checkX3f, processX3f, text(61406), "ImageSigma.x3f", 0},
    {0x12, kWordDoc, checkWord, processWord, text(61407), "WordDoc.doc", 0},
    {0x13, kRtf, checkRtf, processRtf, text(61408), "RTFDoc.rtf", 0},
    {0x14, kXls, checkExcel, processExcel, text(61409), "ExcelDoc.xls", 0},
    {0x15, kMpp, checkProject, processProject, text(61410), "ProjectDoc.mpp", 0},
    {0x16, kPpt, checkPowerPoint, processPowerPoint, text(61411), "PPointDoc.ppt", 0},
    {0x17, kMp3, checkMp3, processMp3, text(61412), "AudioMP3.mp3", 0},
    {0x18, kAvi, checkAvi, processAvi, text(61413), "VideoAVI.avi", 1},
    {0x19, kWav, checkWav, processWav, text(61414), "AudioWAV.wav", 1},
    {0x1A, kM4a, checkM4a, processQuickTime, text(61415), "AudioAAC.m4a", 0},
    {0x1C, kMov, checkMov, processQuickTime, text(61416), "MovieQT.mov", 0},
    {0x1D, kMidi, checkMidi, processMidi, text(61417), "Midi.rmi", 0},
    {0x1E, kAiff, checkAiff, processAiff, text(61418), "AudioAIFF.aiff", 0},
    {0x1B, kMp4, checkMp4, processQuickTime, text(61419), "VideoMPEG4.mp4", 0},
    {0x1F, kAsf, checkAsf, processAsf, text(61420), "Video.asf", 0},
    {0x20, kWma, checkAsf, processWma, text(61421), "Audio.wma", 0},
    {0x21, kWmv, checkAsf, processWmv, text(61422), "Audio.wmv", 0},
    {0x22, kMpg, checkMpeg, processMpeg, text(61423), "Video.mpg", 0},
    {0x23, kExe, checkExe, processExecutable, text(61424), "Executable.exe", 0},
    {0x24, kDll, checkDll, processExecutable, text(61425), "DLL.dll", 0},
    {0x25, kZip, checkZip, processZip, text(61426), "ArchiveZIP.zip", 1},
    {0x26, kRar, checkRar, processRar, text(61427), "ArchiveRAR.rar", 1},
    {0x27, kCab, checkCab, processCab, text(61428), "ArchiveCAB.cab", 0},
    {0x28, kPdf, checkPdf, processPdf, text(61429), "AdobePDF.pdf", 1},
    // Recognised and never sized: no processor, no names, no folder.
    {0x2A, kWri, checkWriteDocument, nullptr, text(0), nullptr, 0},
    {0x2B, kHtml, checkHtml, processPlainText, text(61430), "HTML.html", 0},
    {0x3B, kXml, checkXml, processPlainText, text(61646), "XML.xml", 0},
    {0x2C, kPst, checkPst, processMailStore, text(61431), "Outlook.pst", 0},
    {0x2D, kOst, checkOst, processMailStore, text(61432), "Outlook.ost", 0},
    {0x3C, kMbx, checkMailbox, processPlainText, text(61648), "Eudora.mbx", 0},
    {0x2E, kDwg, checkDwg, processDwg, text(61433), "AutoCAD.dwg", 0},
    {0x2F, kDxf, checkDxf, processDxf, text(61434), "AutoCAD.dxf", 0},
    {0x30, kDirector, checkRifx, processMacromediaDir, text(61435), "Macromedia.dir", 0},
    {0x31, kDirector, checkRifx, processMacromediaDcr, text(61436), "Macromedia.dcr", 0},
    {0x32, kCst, checkRifx, processMacromediaCst, text(61437), "Macromedia.cst", 0},
    {0x33, kCct, checkRifx, processMacromediaCct, text(61438), "Macromedia.cct", 0},
    {0x34, kSwf, checkSwf, processSwf, text(61439), "Flash.swf", 0},
    {0x35, kAep, checkRifx, processAep, text(61640), "AdobeAEP.aep", 0},
    {0x36, kFtw, checkFamilyTree, processFamilyTree, text(61641), "FamilyTree.ftw", 0},
    {0x37, kCdl, checkCadLink, processCadLink, text(61642), "CADLink.cdl", 0},
    {0x3A, kBkf, checkNtBackup, processNtBackup, text(61645), "NtBackup.bkf", 0},
    {0x3E, kTtf, checkTrueType, processTrueType, text(61651), "TrueTypefont.ttf", 0},
    {0x38, kJet, checkJetDatabase, processAccess, text(61643), "AccessDB.mdb", 0},
    {0x39, kJet, checkJetDatabase, processMoney, text(61644), "Money.mny", 0},
    {0x3D, kIso, checkDiscImage, processDiscImage, text(61650), "DiscImage.iso", 0},
};

// Each folder pairs an id, a display string number and an extension string. Entries are not in id
// order (kFolderIdBase + 5 comes second), so a folder's position here is not the number that
// folder() takes.
FolderInfo gFolders[kFolderCount] = {
    {kFolderIdBase + 0, text(61379), ".jpg"},  {kFolderIdBase + 5, text(61380), ".dng"},
    {kFolderIdBase + 1, text(61381), ".doc"},  {kFolderIdBase + 6, text(61382), ".pdf"},
    {kFolderIdBase + 2, text(61383), ".avi"},  {kFolderIdBase + 4, text(61384), ".zip"},
    {kFolderIdBase + 3, text(61385), ".dbx"},  {kFolderIdBase + 7, text(61386), ".dir"},
    {kFolderIdBase + 8, text(61387), ".dsp"},  {kFolderIdBase + 9, text(61388), ".exe"},
    {kFolderIdBase + 10, text(61389), ".mdb"}, {kFolderIdBase + 11, text(61649), ".iso"},
};

namespace {
// Turns a folder number from 0 to 11 into the id kept in gFolders: folder(5) is kFolderIdBase + 5,
// the folder that holds types 0x06 to 0x10. Every type id except 0x2A appears exactly once among
// the 61 links.
constexpr std::uint32_t folder(std::uint32_t n) { return kFolderIdBase + n; }
}  // namespace

// Which folder holds which type, in display order.
TreeLink gTreeLinks[kTreeLinkCount] = {
    {folder(0), 0x00},  {folder(0), 0x01},  {folder(0), 0x02},  {folder(0), 0x03},
    {folder(0), 0x04},  {folder(0), 0x05},  {folder(0), 0x11},  {folder(0), 0x2E},
    {folder(0), 0x2F},  {folder(5), 0x06},  {folder(5), 0x07},  {folder(5), 0x08},
    {folder(5), 0x09},  {folder(5), 0x0A},  {folder(5), 0x0B},  {folder(5), 0x0C},
    {folder(5), 0x0D},  {folder(5), 0x0E},  {folder(5), 0x0F},  {folder(5), 0x10},
    {folder(1), 0x12},  {folder(1), 0x14},  {folder(1), 0x15},  {folder(1), 0x16},
    {folder(6), 0x28},  {folder(6), 0x2B},  {folder(6), 0x3B},  {folder(6), 0x13},
    {folder(2), 0x17},  {folder(2), 0x18},  {folder(2), 0x19},  {folder(2), 0x1A},
    {folder(2), 0x1C},  {folder(2), 0x1D},  {folder(2), 0x1E},  {folder(2), 0x1B},
    {folder(2), 0x1F},  {folder(2), 0x20},  {folder(2), 0x21},  {folder(2), 0x22},
    {folder(7), 0x30},  {folder(7), 0x31},  {folder(7), 0x32},  {folder(7), 0x33},
    {folder(7), 0x34},  {folder(4), 0x25},  {folder(4), 0x26},  {folder(4), 0x27},
    {folder(8), 0x35},  {folder(3), 0x2C},  {folder(3), 0x2D},  {folder(3), 0x3C},
    {folder(9), 0x23},  {folder(9), 0x24},  {folder(9), 0x36},  {folder(9), 0x37},
    {folder(9), 0x3A},  {folder(9), 0x3E},  {folder(10), 0x38}, {folder(10), 0x39},
    {folder(11), 0x3D},
};

}  // namespace sigprobe
