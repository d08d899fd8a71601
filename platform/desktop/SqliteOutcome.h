#pragma once
// What one step of opening the store found in its file. The steps (a look at the files, the
// connection's checks, the trial write) each give one of these; the store decides from it what is
// read, what is saved and what the line says (SqliteStore.cpp).

namespace platform::sqlite {

enum class Outcome {
    Ours,           // this game's store, or none yet: read, and saved to
    Held,           // another copy of the game has the companion lock
    Locked,         // SQLite finds the file locked by another program
    Unreadable,     // no permission to read it
    ReadOnly,       // read, but it cannot be written
    Foreign,        // damaged, or not this game's store: to be moved aside
    NotAFile,       // a folder or a device, left where it is
    Unusable,       // no store can be opened or made there
    LogUnreadable,  // a store in the log's mode whose log index cannot be made (a read-only folder)
    NoRoom,         // the disk (or what this process may write) has no room for what a write needs
};

}  // namespace platform::sqlite
