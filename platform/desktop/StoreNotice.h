#pragma once
// What a player is told about their save as the game starts: one notice for each problem the
// store met in opening its file. The store's own lines (to standard error) are for whoever looks
// into it; the game words each notice for the player (apps/NoticeCard.cpp).

namespace platform {

enum class StoreNotice {
    InUse,                 // another copy of the game plays on it: this one ends
    LockedByAnotherProgram,  // another program has the file locked: this one ends
    NoPermission,          // it cannot be read for lack of permission: left as it is, nothing saved
    ReadOnly,              // read, but it cannot be written: nothing saved
    FolderNotWritable,     // there is no store, and its folder cannot be made or written: nothing saved
    NotAFile,              // a folder or a device where the store should be: nothing saved
    StartedAfresh,         // damaged, or not this game's: moved aside, and a fresh store saves
    NotReadNotSaved,       // damaged, or not this game's, and no fresh store could take its place
    NoRoom,                // no room on the disk: read, and saved once there is room
    SideFileMovedAside,    // a side file that was not a file moved aside: read and saved as usual
    SomeValuesDeleted,     // values that were not numbers deleted: the rest read and saved as usual
    CannotBeOpened,        // anything else that stops it: nothing saved
};
inline constexpr int kStoreNotices = static_cast<int>(StoreNotice::CannotBeOpened) + 1;

}  // namespace platform
