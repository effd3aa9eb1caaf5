#pragma once
// One running copy of the game per data folder. The stores of a process claim their folder
// before they write to it: an exclusive lock on the folder itself, so it leaves no file behind,
// and the system lets go of it when the process ends, however it ends (a killed copy never
// blocks the next start). The claim is shared by every store of the process on that folder and
// held while any of them is open. Any thread.
#include <filesystem>
#include <memory>

namespace engine {

class FolderClaim {
public:
    enum class State {
        Held,       // this process has the folder to itself
        Busy,       // another process holds it
        Unchecked,  // the lock cannot be taken here (the folder cannot be opened, a file
                    // system without locks): the stores go on as if alone
    };
    // Claims `folder` (which must exist) for this process.
    static FolderClaim claim(const std::filesystem::path& folder);

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }

    struct Lock;  // the system's lock, shared by the claims of one folder

private:
    State state_ = State::Unchecked;
    std::shared_ptr<const Lock> lock_;  // kept while any store of the folder is open
};

}  // namespace engine
