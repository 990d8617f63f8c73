// Temporary: weak stand-ins for the formats not written yet; removed once every family is in.
#include "sigprobe/Formats.h"
namespace sigprobe {
// Every check defined here has the SIGPROBE_CHECK signature, writes 0 to *startOffset and returns
// false for any bytes and any length, so it accepts no input at all. The (void) casts use bytes
// and length so that no unused-parameter warning is raised. Because of the weak attribute, a
// strong definition with the same name elsewhere in the link takes its place without a
// duplicate-symbol error, and callers need no change either way.
__attribute__((weak)) SIGPROBE_CHECK(checkTiff) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkOrf) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkCrw) { (void)bytes; (void)length; *startOffset = 0; return false; }
// Writing *startOffset before returning false means the out-parameter holds 0 even on rejection,
// the same value each shown strong check writes first, so a caller that reads it after a false
// answer still gets a defined number.
__attribute__((weak)) SIGPROBE_CHECK(checkMrw) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkRaf) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkX3f) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkJpeg) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkGif) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkBmp) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkPng) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkPsd) { (void)bytes; (void)length; *startOffset = 0; return false; }
// checkPdf also has a strong definition in Pdf.cpp, which accepts five or more bytes that begin
// with "%PDF-"; when both are linked, the linker keeps that one and this body is discarded.
__attribute__((weak)) SIGPROBE_CHECK(checkPdf) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkRtf) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkHtml) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkXml) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkMailbox) { (void)bytes; (void)length; *startOffset = 0; return false; }
// The five checks from checkWord to checkFamilyTree also have strong definitions in
// OleDocuments.cpp, where each tests the compound-document signature and its own class id tails,
// and Word and Excel also accept some older first bytes.
__attribute__((weak)) SIGPROBE_CHECK(checkWord) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkExcel) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkProject) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkPowerPoint) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkFamilyTree) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkMp3) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkAvi) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkWav) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkAiff) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkCdr) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkRifx) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkMidi) { (void)bytes; (void)length; *startOffset = 0; return false; }
// checkM4a, checkMp4 and checkMov are likewise defined strong in QuickTime.cpp, where they read
// the "ftyp" brand at offset 8; checkMov also takes "moov" at offset 4 and turns down anything
// that checkM4a's test accepts, so no bytes are accepted by both of those two.
__attribute__((weak)) SIGPROBE_CHECK(checkM4a) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkMp4) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkMov) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkAsf) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkMpeg) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkSwf) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkZip) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkRar) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkCab) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkExe) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkDll) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkPst) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkOst) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkDwg) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkDxf) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkCadLink) { (void)bytes; (void)length; *startOffset = 0; return false; }
// checkNtBackup has a strong definition in NtBackup.cpp that takes more than 31 bytes starting
// with a descriptor block id other than "FILE".
__attribute__((weak)) SIGPROBE_CHECK(checkNtBackup) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkTrueType) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkJetDatabase) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkDiscImage) { (void)bytes; (void)length; *startOffset = 0; return false; }
__attribute__((weak)) SIGPROBE_CHECK(checkWriteDocument) { (void)bytes; (void)length; *startOffset = 0; return false; }
// Every processor defined here has the SIGPROBE_PROCESSOR signature and returns false without
// reading from reader or writing to result. In the shown strong processors, false is also the
// answer when a header test, read or seek fails, so from the return value alone a caller cannot
// tell this body's answer from a file that was rejected.
__attribute__((weak)) SIGPROBE_PROCESSOR(processTiff) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processDng) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processNef) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processCr2) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processDcr) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processPef) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processSrf) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processOrf) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processCrw) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processMrw) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processRaf) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processX3f) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processJpeg) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processGif) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processBmp) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processPng) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processPsd) { (void)reader; (void)result; return false; }
// processPdf's strong definition in Pdf.cpp feeds every byte to a keyword scan and ends the file
// at its last object, cross-reference or end-of-file mark; it replaces this body when linked.
__attribute__((weak)) SIGPROBE_PROCESSOR(processPdf) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processRtf) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processPlainText) { (void)reader; (void)result; return false; }
// The five processors from here to processFamilyTree are defined strong in OleDocuments.cpp, each
// a one-line call of processCompound with its own DocumentKind, so the five share one sizing walk
// and differ only in the class ids they test.
__attribute__((weak)) SIGPROBE_PROCESSOR(processWord) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processExcel) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processProject) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processPowerPoint) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processFamilyTree) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processMp3) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processAvi) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processWav) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processAiff) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processCdr) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processMacromediaDir) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processMacromediaDcr) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processMacromediaCst) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processMacromediaCct) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processAep) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processMidi) { (void)reader; (void)result; return false; }
// processQuickTime, defined strong in QuickTime.cpp, sizes a file by summing its top-level atoms;
// among these names there is no processM4a, processMp4 or processMov.
__attribute__((weak)) SIGPROBE_PROCESSOR(processQuickTime) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processAsf) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processWma) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processWmv) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processMpeg) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processSwf) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processZip) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processRar) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processCab) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processExecutable) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processMailStore) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processDwg) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processDxf) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processCadLink) { (void)reader; (void)result; return false; }
// processNtBackup, defined strong in NtBackup.cpp, walks descriptor blocks and streams and reports
// the end of the last padding stream it read whole; when that file is in the link this body is not
// the one called.
__attribute__((weak)) SIGPROBE_PROCESSOR(processNtBackup) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processTrueType) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processAccess) { (void)reader; (void)result; return false; }
__attribute__((weak)) SIGPROBE_PROCESSOR(processMoney) { (void)reader; (void)result; return false; }
// When no strong definition of a name is in the link, the weak body here is the one each call
// reaches, so a call such as processDiscImage still links and simply returns false.
__attribute__((weak)) SIGPROBE_PROCESSOR(processDiscImage) { (void)reader; (void)result; return false; }
}  // namespace sigprobe
