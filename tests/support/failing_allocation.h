// Makes one call of malloc or its kin fail, for sweeps over every allocation of an operation. Link
// the target `failing_allocation`; it reaches the code that is linked statically.
#pragma once

/// Fails the n-th allocation from now on, counted from 1, if it comes before the end of the scope.
class FailingAllocation {
public:
    explicit FailingAllocation(int nth);
    FailingAllocation(const FailingAllocation&) = delete;
    ~FailingAllocation();

    bool happened() const;
};
