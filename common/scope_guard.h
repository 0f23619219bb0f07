// Clean-up that runs on every way out of a scope.
#pragma once

#include <utility>

/// `ScopeGuard closeFile([&] { fclose(file); });`
template <typename Action>
class [[nodiscard]] ScopeGuard {
public:
    explicit ScopeGuard(Action action) : action_(std::move(action)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() {
        if (armed_) action_();
    }

    /// Cancels the clean-up: what it would release has found an owner.
    void dismiss() { armed_ = false; }

private:
    Action action_;
    bool armed_ = true;
};
