#include "langpack/StringTable.h"

// The English texts of the program and of the signature library. Texts with printf-style
// conversions are formats: the comment of their group, or the text itself, says what the caller
// passes, and the caller passes exactly those arguments in that order. Error codes are printed
// as 0x%08X; 64-bit numbers (sectors, clusters, offsets) take the ll prefix. File-dialog filters
// are pairs of "description|patterns" ended by "||".

namespace langpack {

// Sorted by number; LangpackString searches it by bisection.
const StringEntry kStrings[] = {
    // Main window: menu and toolbar commands, by command number
    {32771, "&Analyse"},
    {32772, "S&top"},
    {32778, "&Recover..."},
    {32784, "&Tips..."},
    {32786, "&Web Page"},
    {32787, "&Search by Name..."},
    {32788, "Find &Next"},
    {32793, "&Open Disk Image..."},
    {32794, "&Create Disk Image..."},
    {32796, "Search Lost &Partitions..."},
    {32799, "Support &Mail"},
    {32802, "&Options..."},
    {32806, "View in &Sector Viewer"},
    {32810, "&Deep Analysis"},
    {32811, "&Go to Offset..."},
    {32812, "&Find..."},
    {32813, "&Close"},
    {32814, "Find &Next"},
    {32815, "Advanced &Filter..."},
    {32817, "Go to &Lost Files"},
    {32818, "Sa&ve Session..."},
    {32819, "&Load Session..."},
    {32821, "Folder &Tree"},
    {32822, "File &List"},
    {32824, "Select &Drive..."},
    {32827, "Save Partitions File..."},
    {32828, "Load Partitions File..."},
    {32829, "Show &Preview"},
    {32830, "Preview &Inside the Window"},
    {57634, "&Copy"},
    {57664, "&About Bravik..."},
    {57665, "E&xit"},
    {57667, "&Help Contents"},
    // Recovery: file-exists prompt (the output path), output folder checks, name repair
    {61204, "The file %s already exists.\nWhat do you want to do?"},
    {61205, "The output folder is on the same drive as the files you are recovering. Writing "
            "there can overwrite deleted data before it is recovered.\n\nUse this folder anyway?"},
    {61206, "Please enter a new name."},
    {61207, "The new name still contains characters that are not allowed in file names: "
            "control characters and \" * + , / : ; < = > ? [ \\ ] |"},
    // Main window: web page, tips
    {61208, "https://bravik.example/"},
    {61209, "No tips are available: the file tips.txt next to the program is missing or holds "
            "no tips."},
    {61210, "The tips file tips.txt cannot be read."},
    // Search by name (the search text)
    {61213, "Nothing matching \"%s\" was found."},
    // Opening a disk or volume
    {61214, "Access to the device was denied. Reading disks and partitions directly requires "
            "root rights: run Bravik with sudo or as root."},
    // Recovery: output folder missing; report line for a file that failed (the file name)
    {61215, "The output folder does not exist. Do you want to create it?"},
    {61216, "The file %s could not be recovered."},
    // Caption of message boxes
    {61217, "Bravik"},
    // Analyser factory
    {61218, "The file system of this drive is not supported or cannot be recognised. Bravik "
            "analyses NTFS, FAT and HFS/HFS+ volumes."},
    // Mount points (the folder path, then the other drive's letter twice)
    {61219, "The folder %s is a mount point of drive %c:. The files in it belong to drive %c: "
            "and are not analysed with this drive.\n\nContinue with the analysis?"},
    // Disk images: opening; writing (image size and free space as size texts)
    {61220, "The disk image file cannot be opened."},
    {61221, "The image needs %s, but the target folder has only %s free.\n\n"
            "Write the image anyway?"},
    {61222, "The disk image was not written completely. Delete the incomplete image file?"},
    {61223, "There is not enough space on the target disk to go on writing the image.\n\n"
            "Free some space and choose Yes to try again, or choose No to stop."},
    // Partition search range
    {61224, "The search range is empty. Choose a range with a length greater than zero."},
    // Status texts of long operations
    {61225, "Analysing the drive..."},
    {61226, "Applying the filter..."},
    {61227, "Removing the filter..."},
    {61228, "Searching for lost partitions..."},
    {61229, "Writing the disk image..."},
    // Recovery: name repair, named streams
    {61231, "Please enter a replacement character that is allowed in file names."},
    {61232, "A named data stream of the file could not be written."},
    // Disk driver (shown as "<text> Err=<code>.")
    {61233, "The disk access driver QXIO cannot be opened."},
    // Closing the main window
    {61234, "Bravik cannot close while an analysis, a recovery or the writing of a disk image "
            "is running. Stop it or wait until it ends, then close the window."},
    // NTFS cluster reads
    {61235, "The data lies beyond the end of the volume; the volume may be damaged or "
            "its size wrong."},
    // Running as another user
    {61236, "Please enter a user name."},
    // File list: recovery chance texts and column headers
    {61237, "Good"},
    {61238, "Average"},
    {61239, "Poor"},
    {61240, "Name"},
    {61241, "Size"},
    {61242, "Recovery Chance"},
    {61243, "Modified"},
    {61244, "Created"},
    // Disk driver error (the driver's code)
    {61245, "Disk access error (code 0x%08X)."},
    // Operation report: prefixes of error and warning lines
    {61246, "Error: "},
    {61247, "Warning: "},
    // Toolbar buttons
    {61248, "Analyse"},
    {61249, "Stop"},
    {61250, "Deep Analysis"},
    {61251, "Recover"},
    {61252, "Filter"},
    {61253, "Search"},
    {61254, "Help"},
    // Recovery status bar text when the job ends
    {61256, "Recovery finished."},
    // Disk images: file dialogs, creation failure (message and caption)
    {61257, "Disk images (*.dd;*.raw;*.img;*.dsk;*.cdsk;*.sdsk;*.iso)|*.dd;*.raw;*.img;*.dsk;*.cdsk;*.sdsk;*.iso|"
            "All files (*.*)|*.*||"},
    {61258, "Open Disk Image"},
    {61259, "Save Disk Image"},
    {61260, "The disk image file cannot be created or written."},
    {61261, "Disk Image"},
    // Main window: recovery status (the file name), options, output folder browser
    {61262, "Recovering %s..."},
    {61263, "Options"},
    {61264, "Choose the folder for the recovered files"},
    // Device tree groups (found and table partitions: the disk's name)
    {61265, "Logical Drives"},
    {61266, "Disk Image"},
    {61267, "Partitions found on %s"},
    // Recovery: folder creation failed (the path)
    {61268, "The folder %s cannot be created."},
    // NTFS: data error (the cluster), analysis start and end
    {61269, "Unreadable sectors in cluster %llu."},
    {61270, "Analysing the NTFS master file table."},
    {61271, "Analysis finished."},
    // Partition search end
    {61273, "Finished"},
    {61274, "The search for lost partitions is complete."},
    // Signature search without the signature library
    {61276, "The file-type signature library (libsigprobe.so) is not available: the search for "
            "files by their content was skipped."},
    // Partitions file: titles, failures (error code), result (number of partitions added)
    {61277, "Save Partitions File"},
    {61278, "The partitions file cannot be saved (error 0x%08X)."},
    {61279, "This file is not a partitions file, or it was written by an incompatible version."},
    {61280, "Open Partitions File"},
    {61281, "Partitions added from the file: %d"},
    // File list: type column
    {61282, "Type"},
    {61283, "Folder"},
    {61284, "File"},
    // Partition search: no disk; deep analysis status; deep analysis options
    {61285, "No disk is available for a partition search. Reading disks requires root rights."},
    {61286, "Deep analysis: searching for lost files..."},
    {61287, "All file types"},
    // Sector viewer: go to and find
    {61288, "Please enter an offset."},
    {61289, "The pattern was not found between the cursor and the end of the data."},
    // Compressed disk image check that failed (its number)
    {61290, "The compressed disk image is damaged or not a valid image (check %d failed)."},
    // Hint panel links, deep analysis options, special folders
    {61292, "Search for more lost files (deep analysis)"},
    {61293, "Search for lost file records"},
    {61294, "Show the files found by type"},
    {61295, "Files Found by Type"},
    {61296, "Metafiles"},
    // File-dialog filter descriptions (the program adds the patterns)
    {61298, "Partitions files"},
    {61300, "All files"},
    {61301, "Disk image (*.dsk)|*.dsk|Compressed disk image (*.cdsk)|*.cdsk|"
            "Split disk image (*.sdsk)|*.sdsk||"},
    // Sessions: titles, failures (error code, drive letter, disk number), progress, prompt
    {61302, "Save Session"},
    {61303, "The session cannot be saved (error 0x%08X)."},
    {61304, "Open Session"},
    {61305, "The session cannot be loaded (error 0x%08X)."},
    {61306, "Drive %c: is not available. Connect the drive the session was saved from, then "
            "load the session again."},
    {61307, "Disk %d is not available. Connect the disk the session was saved from, then load "
            "the session again."},
    {61308, "The file is not a session file, or it is damaged."},
    {61309, "Loading the session..."},
    {61310, "Saving the session..."},
    {61311, "Do you want to save the analysis results of %s as a session? Unsaved results are "
            "lost when another analysis starts."},
    // Analysis progress (entries so far)
    {61312, "Analysing... %u entries"},
    // About dialog (followed by the build date)
    {61313, "Bravik data recovery\nBuild date: "},
    // Partition display name (file system, start, end, length)
    {61314, "%s partition [%s - %s] (%s)"},
    // Default output folder for recovered files
    {61315, "~/Bravik Recovered"},
    // Workers that could not be started
    {61316, "The analysis cannot be started. Select a drive and try again."},
    {61317, "The deep analysis cannot be started. Analyse a drive first."},
    {61318, "The writing of the disk image cannot be started."},
    {61319, "The partition search cannot be started."},
    // Support mail subject
    {61320, "Bravik support request"},
    // Session file dialogs
    {61321, "Bravik sessions (*.qst)|*.qst||"},
    {61322, "Bravik sessions (*.qst)|*.qst|All files (*.*)|*.*||"},
    // Recovery: no free copy name (the path)
    {61323, "No free name is left for a copy of %s: [Copy 001] to [Copy 998] all exist."},
    // Crash reporter
    {61324, "Bravik has run into a problem and must close now.\n\nYou can send us a bug report "
            "with the information we need to fix the problem. If you continue, an e-mail "
            "message is prepared for you to review, change and send to our support team; "
            "nothing is sent without your action. We will help you as soon as we receive it."
            "\n\nDo you want to prepare the bug report?"},
    // Writing recovered files (the path)
    {61325, "The file %s cannot be created."},
    {61326, "The file %s cannot be written."},
    // Device list: disk name (the disk number)
    {61327, "Disk %d"},
    // Boot sector and geometry checks (error code; the invalid value)
    {61328, "The FAT boot sector cannot be read (error 0x%08X)."},
    {61329, "The boot sector gives an invalid sector size: %u bytes."},
    {61330, "The boot sector gives an invalid cluster size: %u sectors."},
    // Cluster reads (cluster number; error code); path length limit (the path); a name cut to
    // the output's limit (the name found, the name written)
    {61331, "Cluster: %llu"},
    {61332, "Read error 0x%08X."},
    {61333, "Read error 0x%08X in compressed data."},
    {61334, "The output path is too long: %s"},
    {61335, "The name %s is too long for the output folder and was written as %s."},
    // NTFS: boot sector (error code), $MFT size, volume lines (sector count; bytes per cluster)
    {61336, "The NTFS boot sector cannot be read (error 0x%08X)."},
    {61337, "The size of the master file table ($MFT) cannot be determined."},
    {61338, "Volume size: %llu sectors"},
    {61339, "Cluster size: %u bytes"},
    // Sector viewer: status (offset; offset and sector), sector header (sector and cluster)
    {61340, "Offset: %llXh"},
    {61341, "Offset: %llXh   Sector: %llu"},
    {61342, "Sector %llu   Cluster %llu"},
    // NTFS: decompression (error code), record walk (error code and position), streams
    {61343, "NTFS-compressed data cannot be decompressed (error 0x%08X)."},
    {61344, "Error 0x%08X reading the file record at offset %llu of the master file table."},
    {61345, "Error 0x%08X: the walk of the master file table cannot move past offset %llu; "
            "the analysis stops there."},
    {61346, "The data stream of the file cannot be found."},
    // Volume names: unknown file system, no label
    {61347, "Unknown"},
    {61348, "No Label"},
    // Recovery: hint after the first named-stream warning of a job
    {61349, "The output folder's file system cannot store named data streams. Recover to an NTFS "
            "volume to keep them, or switch stream recovery off."},
    // HFS+ and raw areas: volume start unreadable (error code)
    {61350, "The start of the volume cannot be read (error 0x%08X)."},
    // Toolbar; volume header bar without a volume
    {61351, "Select Drive"},
    {61352, "No drive selected"},
    // Partition search dialog: found count, search while an analysis runs
    {61353, "%d partitions found"},
    {61354, "1 partition found"},
    {61355, "An analysis is running. Stop it and search for lost partitions?"},
    // Disk image creation: OK button and title of the drive selection
    {61357, "Create Image"},
    {61358, "Choose the Drive to Image"},
    // Volume display name (label, drive letter, file system, size)
    {61359, "%s (%c:) %s, %s"},
    // HFS+: catalog (error code), block size (the value found)
    {61360, "The HFS catalog cannot be read (error 0x%08X)."},
    {61361, "The HFS volume header gives an invalid block size: %u bytes."},
    // Toolbar; preview panes (the file name in the caption)
    {61362, "Preview"},
    {61363, "Preview"},
    {61364, "No preview is available for this file."},
    {61365, "Preview: %s"},
    // Device tree: partitions from a disk's partition tables (the disk's name)
    {61366, "Partitions on %s"},
    // Recycle-bin folder
    {61367, "Recycle Bin"},
    // Preview panes: failure, nothing selected
    {61368, "The preview of this file failed."},
    {61369, "Select a file to preview it."},
    // Office documents preview
    {61370, "Office documents are previewed with LibreOffice, which takes a moment to start. "
            "Click the button to preview this document and every later one."},
    {61371, "Show Preview"},
    // Deep analysis options; hint balloon
    {61372, "Search for recycle bin records"},
    {61373, "Not everything found? The links here search the free space for more lost files "
            "and show the files found by their type."},
    // Linux: the volume about to be analysed is mounted read-write (letter, device, mount point)
    {61374, "Drive %c: (%s) is mounted read-write at %s: its content may change while it is "
            "analysed, and deleted files may be overwritten. Unmount it, or remount it read-only, "
            "for the best results.\n\nContinue with the analysis?"},
    // Linux: opening a device was denied; the offer to restart the program as root
    {61375, "Access to the device was denied. Reading disks and partitions directly requires "
            "root rights.\n\nRestart Bravik as root? You will be asked for an administrator's "
            "password."},

    // Signature library: folders of found files
    {61379, "Images"},
    {61380, "Camera RAW Images"},
    {61381, "Documents"},
    {61382, "PDF, Web and Text Documents"},
    {61383, "Audio and Video"},
    {61384, "Archives"},
    {61385, "Mail"},
    {61386, "Multimedia Authoring"},
    {61387, "Effects Projects"},
    {61388, "Programs and Other Files"},
    {61389, "Databases"},
    // Signature library: file types
    {61390, "JPEG image"},
    {61391, "GIF image"},
    {61392, "BMP image"},
    {61393, "TIFF image"},
    {61394, "CorelDRAW drawing"},
    {61395, "Photoshop image (PSD)"},
    {61396, "Canon RAW image (CRW)"},
    {61397, "Digital Negative image (DNG)"},
    {61398, "Nikon RAW image (NEF)"},
    {61399, "Canon RAW image (CR2)"},
    {61400, "Minolta RAW image (MRW)"},
    {61401, "Kodak RAW image (DCR)"},
    {61402, "Pentax RAW image (PEF)"},
    {61403, "Sony RAW image (SRF)"},
    {61404, "Olympus RAW image (ORF)"},
    {61405, "Fujifilm RAW image (RAF)"},
    {61406, "Sigma RAW image (X3F)"},
    {61407, "Word document"},
    {61408, "Rich Text document (RTF)"},
    {61409, "Excel spreadsheet"},
    {61410, "Project plan (MPP)"},
    {61411, "PowerPoint presentation"},
    {61412, "MP3 audio"},
    {61413, "AVI video"},
    {61414, "WAV audio"},
    {61415, "AAC audio (M4A)"},
    {61416, "QuickTime movie"},
    {61417, "MIDI music"},
    {61418, "AIFF audio"},
    {61419, "MPEG-4 video"},
    {61420, "ASF video"},
    {61421, "Windows Media audio (WMA)"},
    {61422, "Windows Media video (WMV)"},
    {61423, "MPEG video"},
    {61424, "Windows program (EXE)"},
    {61425, "Windows library (DLL)"},
    {61426, "ZIP archive"},
    {61427, "RAR archive"},
    {61428, "Cabinet archive (CAB)"},
    {61429, "PDF document"},
    {61430, "HTML document"},
    {61431, "Outlook data file (PST)"},
    {61432, "Outlook offline data file (OST)"},
    {61433, "AutoCAD drawing (DWG)"},
    {61434, "AutoCAD exchange drawing (DXF)"},
    {61435, "Director movie (DIR)"},
    {61436, "Shockwave movie (DCR)"},
    {61437, "Director cast (CST)"},
    {61438, "Shockwave cast (CCT)"},
    {61439, "Flash movie (SWF)"},
    {61640, "After Effects project (AEP)"},
    {61641, "Family tree file (FTW)"},
    {61642, "CADLink drawing (CDL)"},
    {61643, "Access database (MDB)"},
    {61644, "Money data file (MNY)"},
    {61645, "Windows backup file (BKF)"},
    {61646, "XML document"},
    {61647, "PNG image"},
    {61648, "Eudora mailbox (MBX)"},
    // Signature library: disc images folder and types
    {61649, "Disc Images"},
    {61650, "Disc image (ISO)"},
    {61651, "TrueType font"},

    // Hint balloon: suppress check box and close button
    {61652, "Don't show this again"},
    {61653, "Close"},
    // Main window: menu titles
    {61700, "&File"},
    {61701, "&Actions"},
    {61702, "&View"},
    {61703, "&Help"},
    // Windowed program: about dialog title; the file list's "log file info" and its save dialog
    {61710, "About Bravik"},
    {61711, "Log file info..."},
    {61712, "Save log to"},
    {61713, "Log file (*.log)"},
    // File-exists prompt buttons
    {61714, "Overwrite"},
    {61715, "Skip"},
    {61716, "Overwrite All"},
    {61717, "Skip All"},
    {61718, "Rename All"},
    // Drive dialog: link and button
    {61719, "Open disk image..."},
    {61720, "Refresh"},
    // Name repair dialog: check box, buttons, field labels
    {61721, "Replace such characters in every later name with"},
    {61722, "&Skip"},
    {61723, "S&top Recovery"},
    {61724, "Name as found:"},
    {61725, "New name:"},
    // Options dialog: check boxes and page title
    {61726, "Warn before analysing a drive that is mounted read-write"},
    {61727, "Show the recovery chance of files"},
    {61728, "Offer to save the analysis as a session before it is discarded"},
    {61729, "Faster deep analysis of found partitions: skip space in use by files"},
    {61730, "Preview files of unknown type as text"},
    {61731, "Ask before previewing office documents"},
    {61732, "Settings"},
    // Recover dialog: check boxes and folder button
    {61733, "Recover &deleted files only"},
    {61734, "Restore the &folder structure"},
    {61735, "Recover alternate data &streams"},
    {61736, "&Browse..."},
    // Report dialog button; splash screen line
    {61737, "&Copy"},
    {61738, "Finds and recovers lost files on disks and partitions"},
    // Tips dialog
    {61739, "Tip of the Day"},
    {61740, "Did you know...?"},
    {61741, "Show tips at startup"},
    {61742, "&Next Tip"},
    // Volume header bar: button tips, drive menu, property labels
    {61743, "Properties"},
    {61744, "Drive commands"},
    {61745, "Create Disk &Image..."},
    {61746, "&Sector Viewer..."},
    {61747, "Name:"},
    {61748, "Total size:"},
    {61749, "Sector size:"},
    {61750, "Cluster size:"},
    {61751, "File system:"},
    // Disk image writer: a read that stops the image (error, sectors read, sectors asked); a
    // failed write (error)
    {61760, "Can't read (error: 0x%x (%d/%d))."},
    {61761, "Image writing error: 0x%x"},
    // Disk image writer: a target on the drive being imaged (the image path)
    {61762, "%s is on the drive being imaged, or is one of its image files. Save the image on "
            "another drive."},
    // Damaged recycle-bin index files (the file's path; the record size found, or its length)
    {61780, "%s: the recycle bin's index gives records of %u bytes instead of 800; its entries "
            "are not listed under their former names."},
    {61781, "%s: the recycle bin's index file holds only %u bytes, less than its header; the "
            "entry is not listed under its former name."},
    {61782, "%s: the recycle bin's index file gives a name longer than the file; the entry is "
            "not listed under its former name."},
    // Partition search dialog and the drive dialog's search group
    {61790, "Search for Lost Partitions"},
    {61791, "Disk:"},
    {61792, "Size:"},
    {61793, "Start:"},
    {61794, "Length:"},
    {61795, "Range begins at:"},
    {61796, "File systems:"},
    {61797, "&New search (read again what earlier searches of this disk read)"},
    {61798, "Write Disk &Log..."},
    {61799, "&Search"},
    {61800, "Search &Whole Disk"},
    {61801, "GB"},
    {61802, "MB"},
    {61803, "%.1f GB"},
    {61804, "%.1f MB"},
    {61805, "NTFS"},
    {61806, "FAT32"},
    {61807, "FAT16"},
    {61808, "FAT12"},
    {61809, "HFS, HFS+, HFSX"},
    {61810, "Search for lost partitions..."},
    {61811, "Partitions appear in the list above as they are found."},
    {61812, "S&top Search"},
    {61813, "%s.log"},
    // Sector viewer window: menu titles, go-to and find dialogs
    {61840, "&Edit"},
    {61841, "Go to Offset"},
    {61842, "&Offset (decimal; hexadecimal ends in h, as 1BEh; + or - moves from the cursor):"},
    {61843, "Find"},
    {61844, "&Text"},
    {61845, "He&xadecimal bytes"},
    {61846, "Match &case"},
    {61847, "Search the text as &UTF-16"},
    // Advanced filter, search by name and deep-analysis options dialogs
    {61880, "Advanced Filter"},
    {61881, "&Deleted files only"},
    {61882, "&Existing files only"},
    {61883, "&All files"},
    {61884, "File &name (several masks separated by ;):"},
    {61885, "Use a &date:"},
    {61886, "Creation time"},
    {61887, "Modification time"},
    {61888, "Within the &last"},
    {61889, "days"},
    {61890, "&Between"},
    {61891, "and"},
    {61892, "Use a &size:"},
    {61893, "At least"},
    {61894, "At most"},
    {61895, "KB"},
    {61896, "&Hide empty folders"},
    {61897, "Search by Name"},
    {61898, "&Find what:"},
    {61899, "Match &whole name"},
    {61900, "Match &case"},
    {61901, "&Deleted files and folders only"},
    {61902, "Deep Analysis Options"},
    {61903, "Searching..."},
    // Recover dialog: why the deleted-only box is off
    {62100, "Existing files are recovered too: the selection holds folders or files that are not "
            "deleted, or a whole partition."},
    // Recovery status at the end of a failed recovery; a source that cannot be opened
    {62101, "Recovery failed: the output folder %s cannot be used."},
    {62102, "Recovery ended: %d files could not be recovered (see the report)."},
    {62103, "%s cannot be opened: %s"},
    // Drive dialog with no disk and no volume
    {62104, "No disk or volume could be opened. Reading disks directly needs root rights: start "
            "Bravik as root (for example with sudo or pkexec)."},
    {62105, "No disk or volume was found on this machine."},
    {62106, "To recover from a disk image file instead, choose \"Open disk image...\" below."},
    // Status bar: progress text and what each bar measures
    {62107, "%u%% - %s left"},
    {62108, "Progress of the analysis or the deep analysis"},
    {62109, "Progress of the recovery"},
    // Help menu: no program for the web page or the mail
    {62110, "No web browser could be started to show %s. Open that address in a browser."},
    {62111, "No mail program could be started. Write to %s with a mail program of your choice."},
    // Report of an analysis that ended on an error
    {62112, "The analysis stopped: the disk or image is shorter than the volume it holds (a "
            "truncated image file?). What was found before its end is listed."},
    {62113, "The analysis stopped early: %s"},
    {62114, "The disk or image is shorter than the volume it holds (a truncated image file?): "
            "files whose data lies past its end cannot be recovered in full."},
    // Office documents preview on Linux: LibreOffice absent, at work, failed
    {62400, "Office documents are previewed with LibreOffice, which is not installed. Install "
            "the libreoffice package to preview them."},
    {62401, "LibreOffice is converting the document..."},
    {62402, "LibreOffice could not convert this document."},
};
const std::size_t kStringCount = sizeof(kStrings) / sizeof(kStrings[0]);

}  // namespace langpack
