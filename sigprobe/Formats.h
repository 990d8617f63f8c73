#pragma once
// The check function and processor of every format, by family. The type table (TypeTable.cpp)
// binds them to type ids; each family's file says how its formats are recognised and sized.
#include <cstdint>

#include "sigprobe/SigProbe.h"

namespace sigprobe {

#define SIGPROBE_CHECK(name) \
  bool name(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* startOffset)
#define SIGPROBE_PROCESSOR(name) bool name(ScanReader* reader, ScanResult* result)

// Tiff.cpp: TIFF and the camera raws built on it.
SIGPROBE_CHECK(checkTiff);
SIGPROBE_CHECK(checkOrf);
SIGPROBE_PROCESSOR(processTiff);
SIGPROBE_PROCESSOR(processDng);
SIGPROBE_PROCESSOR(processNef);
SIGPROBE_PROCESSOR(processCr2);
SIGPROBE_PROCESSOR(processDcr);
SIGPROBE_PROCESSOR(processPef);
SIGPROBE_PROCESSOR(processSrf);
SIGPROBE_PROCESSOR(processOrf);

// CameraRaw.cpp: the raws with their own containers.
SIGPROBE_CHECK(checkCrw);
SIGPROBE_PROCESSOR(processCrw);
SIGPROBE_CHECK(checkMrw);
SIGPROBE_PROCESSOR(processMrw);
SIGPROBE_CHECK(checkRaf);
SIGPROBE_PROCESSOR(processRaf);
SIGPROBE_CHECK(checkX3f);
SIGPROBE_PROCESSOR(processX3f);

// RasterImages.cpp
SIGPROBE_CHECK(checkJpeg);
SIGPROBE_PROCESSOR(processJpeg);
SIGPROBE_CHECK(checkGif);
SIGPROBE_PROCESSOR(processGif);
SIGPROBE_CHECK(checkBmp);
SIGPROBE_PROCESSOR(processBmp);
SIGPROBE_CHECK(checkPng);
SIGPROBE_PROCESSOR(processPng);
SIGPROBE_CHECK(checkPsd);
SIGPROBE_PROCESSOR(processPsd);

// Pdf.cpp
SIGPROBE_CHECK(checkPdf);
SIGPROBE_PROCESSOR(processPdf);

// TextDocuments.cpp: RTF, and HTML, XML and mailboxes sized by one text scan.
SIGPROBE_CHECK(checkRtf);
SIGPROBE_PROCESSOR(processRtf);
SIGPROBE_CHECK(checkHtml);
SIGPROBE_CHECK(checkXml);
SIGPROBE_CHECK(checkMailbox);
SIGPROBE_PROCESSOR(processPlainText);

// OleDocuments.cpp: compound documents.
SIGPROBE_CHECK(checkWord);
SIGPROBE_CHECK(checkExcel);
SIGPROBE_CHECK(checkProject);
SIGPROBE_CHECK(checkPowerPoint);
SIGPROBE_CHECK(checkFamilyTree);
SIGPROBE_PROCESSOR(processWord);
SIGPROBE_PROCESSOR(processExcel);
SIGPROBE_PROCESSOR(processProject);
SIGPROBE_PROCESSOR(processPowerPoint);
SIGPROBE_PROCESSOR(processFamilyTree);

// Mp3.cpp
SIGPROBE_CHECK(checkMp3);
SIGPROBE_PROCESSOR(processMp3);

// Riff.cpp: containers sized by the length at offset 4, and MIDI.
SIGPROBE_CHECK(checkAvi);
SIGPROBE_PROCESSOR(processAvi);
SIGPROBE_CHECK(checkWav);
SIGPROBE_PROCESSOR(processWav);
SIGPROBE_CHECK(checkAiff);
SIGPROBE_PROCESSOR(processAiff);
SIGPROBE_CHECK(checkCdr);
SIGPROBE_PROCESSOR(processCdr);
SIGPROBE_CHECK(checkRifx);  // Macromedia DIR, DCR, CST, CCT and AEP share it
SIGPROBE_PROCESSOR(processMacromediaDir);
SIGPROBE_PROCESSOR(processMacromediaDcr);
SIGPROBE_PROCESSOR(processMacromediaCst);
SIGPROBE_PROCESSOR(processMacromediaCct);
SIGPROBE_PROCESSOR(processAep);
SIGPROBE_CHECK(checkMidi);
SIGPROBE_PROCESSOR(processMidi);

// QuickTime.cpp: the atom formats.
SIGPROBE_CHECK(checkM4a);
SIGPROBE_CHECK(checkMp4);
SIGPROBE_CHECK(checkMov);
SIGPROBE_PROCESSOR(processQuickTime);

// Asf.cpp
SIGPROBE_CHECK(checkAsf);
SIGPROBE_PROCESSOR(processAsf);
SIGPROBE_PROCESSOR(processWma);
SIGPROBE_PROCESSOR(processWmv);

// MpegStream.cpp
SIGPROBE_CHECK(checkMpeg);
SIGPROBE_PROCESSOR(processMpeg);

// Flash.cpp
SIGPROBE_CHECK(checkSwf);
SIGPROBE_PROCESSOR(processSwf);

// Zip.cpp, Rar.cpp, Cab.cpp
SIGPROBE_CHECK(checkZip);
SIGPROBE_PROCESSOR(processZip);
SIGPROBE_CHECK(checkRar);
SIGPROBE_PROCESSOR(processRar);
SIGPROBE_CHECK(checkCab);
SIGPROBE_PROCESSOR(processCab);

// Executable.cpp
SIGPROBE_CHECK(checkExe);
SIGPROBE_CHECK(checkDll);
SIGPROBE_PROCESSOR(processExecutable);

// MailStores.cpp
SIGPROBE_CHECK(checkPst);
SIGPROBE_CHECK(checkOst);
SIGPROBE_PROCESSOR(processMailStore);

// Cad.cpp: DWG, DXF and CADLink drawings.
SIGPROBE_CHECK(checkDwg);
SIGPROBE_PROCESSOR(processDwg);
SIGPROBE_CHECK(checkDxf);
SIGPROBE_PROCESSOR(processDxf);
SIGPROBE_CHECK(checkCadLink);
SIGPROBE_PROCESSOR(processCadLink);

// NtBackup.cpp
SIGPROBE_CHECK(checkNtBackup);
SIGPROBE_PROCESSOR(processNtBackup);

// TrueType.cpp
SIGPROBE_CHECK(checkTrueType);
SIGPROBE_PROCESSOR(processTrueType);

// JetDatabase.cpp: Access and Money files.
SIGPROBE_CHECK(checkJetDatabase);
SIGPROBE_PROCESSOR(processAccess);
SIGPROBE_PROCESSOR(processMoney);

// DiscImage.cpp
SIGPROBE_CHECK(checkDiscImage);
SIGPROBE_PROCESSOR(processDiscImage);

// WriteDocument.cpp: recognised, never sized.
SIGPROBE_CHECK(checkWriteDocument);

}  // namespace sigprobe
