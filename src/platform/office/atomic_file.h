// Saving a file so that a failure never destroys the file it replaces.
//
// The new bytes go into a temporary file beside the target (same folder, so that the final
// rename stays on one file system), are flushed to the disk, and the temporary file is renamed
// over the target; the folder is flushed too so that the rename survives a power cut. Until the
// rename the target is untouched; after a failure the temporary file is removed.
#pragma once

#include <string>
#include <string_view>

// A step at which a test makes the saving fail, as the disk or the system would.
enum class TWriteStep { None, Create, Write, Sync, Rename };

// Throws OfficeError (WriteFailed, "Ошибка при сохранении файла: ...") on failure, also for a
// path that names something other than a regular file (a device, a FIFO, a folder), which is
// left as it is. A symbolic link is written through: its target gets the new bytes and the link
// stays. The new file takes the owner, group and permission bits of the file it replaces.
void WriteFileAtomically(const std::string& utf8Path, std::string_view bytes,
                         TWriteStep failAt = TWriteStep::None);
