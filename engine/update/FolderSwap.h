#pragma once
// FolderSwap: puts the top-level folders of an unpacked package in place of the installed ones
// of the same names, all of them or none.
//
// Each installed folder is renamed aside before the new one is renamed into its place; renames
// within one file system never leave half a folder behind, so a failure part way renames
// everything back and the storage folder is as it was. Until commit() the swap can still be
// undone (the stored version may fail to write after the folders moved).

#include <optional>
#include <string>
#include <vector>

namespace engine {

class FolderSwap {
public:
    // All three end in "/" and lie on one file system; `aside` exists and is empty.
    FolderSwap(std::string from, std::string into, std::string aside);
    // Undoes an applied swap that was not committed.
    ~FolderSwap();
    FolderSwap(const FolderSwap&) = delete;
    FolderSwap& operator=(const FolderSwap&) = delete;

    // The names of the folders at the top of `folder`; nullopt when it holds anything else
    // (a file, a link) or a name starting with "." (those belong to the updater), or nothing.
    static std::optional<std::vector<std::string>> topFolders(const std::string& folder);

    // Moves `names` from `from` into `into`, the old ones into `aside`. False: nothing moved.
    bool apply(const std::vector<std::string>& names);
    // Puts the old folders back and the new ones back into `from`.
    void undo();
    // Keeps the swap; the old folders stay in `aside` for the caller to remove.
    void commit() { done_.clear(); }

private:
    struct Move {
        std::string name;
        bool hadOld = false;
    };
    std::string from_, into_, aside_;
    std::vector<Move> done_;
};

}  // namespace engine
