#pragma once
// A list of checks that latches once they all pass: after the first pass it answers true
// without running them again, until Reset. The bounds check chains two of these so that
// "left the view" can only follow "was inside it".
#include <functional>
#include <vector>

namespace game {

using CheckDelegate = std::function<bool()>;

class CheckAction {
public:
    explicit CheckAction(std::vector<CheckDelegate> checksToPerform)
        : _boundsCheckToPerform(std::move(checksToPerform)) {}

    void Reset() { _boundsCheckPassed = false; }
    bool HasPassedCheck() {
        if (_boundsCheckPassed) return true;
        _boundsCheckPassed = AllChecksPassed();
        return _boundsCheckPassed;
    }

private:
    // In order, stopping at the first that fails; an empty list passes.
    bool AllChecksPassed() const {
        for (const CheckDelegate& check : _boundsCheckToPerform)
            if (!check()) return false;
        return true;
    }

    bool _boundsCheckPassed = false;
    std::vector<CheckDelegate> _boundsCheckToPerform;
};

}  // namespace game
