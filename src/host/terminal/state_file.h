// The state folder's own files (the machine file, a terminal's record):
// which file a name stands for, and how one is replaced so that a power cut
// or a killed run leaves the old file or the new one, whole.
#pragma once

#include <sys/types.h>

#include <string>

namespace pigmento::terminal {

// The file itself that `path` names: the links at its last part followed,
// its folder's real path (so "a/m.json", "b/../a/m.json" and a link to
// either give one name). Empty, with errno set, when that folder is not
// there.
std::string real_name(const std::string& path);

// Syncs the folder's entries (a rename, a new or removed name) to the disk;
// false with errno set when it cannot.
bool sync_folder(const std::string& folder);

// Writes `text` to FILE.tmp<pid> beside `target` (made new, never through a
// link, locked while it is written), syncs it, renames it over `target` and
// syncs the folder. Mode `mode` exactly. With the target's lock held. False
// with a reason in *error; the old file is then left as it was.
bool replace_file(const std::string& target, const std::string& text, mode_t mode, std::string* error);

// A bad file moved aside as FILE.<date>-<time>[-N].invalid, never over an
// earlier one: the new name; empty when it could not be moved.
std::string keep_aside(const std::string& path);

// The FILE.tmp<pid> files beside `path` whose writer is gone (its process is
// no more, and the file's own lock is free), removed; a live writer's is
// never touched. With FILE's lock held.
void remove_stale_temporaries(const std::string& path);

}  // namespace pigmento::terminal
