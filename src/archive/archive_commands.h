// The file-list commands that pack, unpack, list and convert archives through the outside
// programs of the archiver table. Packing uses the current archiver; unpacking and listing
// the archiver that fits each file.
#pragma once

constexpr int FREEZE_BATCH_SIZE = 6;   // names given to one freeze command

// What a freeze takes of a directory or drive: its files, or its files and subdirectories.
enum class FreezeScope { FILES, TREE };
// The marked files, the cursor file or the cursor directory or drive (as `scope` says) into
// an archive of the current archiver, or the cursor file encoded or compressed by it.
void freeze_files(FreezeScope scope);
// Freezes the marked files in mark order, FREEZE_BATCH_SIZE names to a command, fewer where
// the line would pass the command tail; the archive is the one input_buffer names.
void freeze_marked_batches();
// Turns an archive of the current archiver (made first from the marked files or the cursor
// file where needed) into a self-extracting program. The archive is deleted only when the
// program is there afterwards.
void make_self_extracting();
// Lists the cursor archive (a self-extracting one through "unsfx -l").
void list_archive();
// Unpacks the marked archives (or the cursor archive), all of one archiver.
void unpack_archives();
// Writes the plain archive of the cursor's self-extracting program into the current
// directory.
void undo_self_extracting();
// The ISH store-format menu: 0 SHIFT JIS, 1 JIS-7, 2 JIS-8, 3 NO-KANA; -1 for ESC, with
// last_error = ERR_USER_BREAK.
int ish_store_condition_menu();
