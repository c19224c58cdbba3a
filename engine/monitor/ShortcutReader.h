#pragma once
// Reading a captured shortcut file through the shell link object into a shortcut record
// (CFileEntry::ReadShortcut, defined in ShortcutReader.cpp): its target, working directory and icon
// file in folder-property form, its arguments with folder paths replaced by properties, and its
// description and icon index. COM must be initialised on the calling thread. The record's class is
// the model's, but the reading lives with the installation monitor, the only part that needs the
// shell: the model library is linked into the custom-action library too, which never reads links.

#include "engine/model/FileEntry.h"
