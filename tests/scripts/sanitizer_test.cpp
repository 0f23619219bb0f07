// The sanitized tests catch a double that writes into the locals of a test that has returned,
// wherever the stack has put them.
#include <gtest/gtest.h>

namespace {

#ifdef __SANITIZE_ADDRESS__
int* volatile leftBehind;

[[gnu::noinline]] void leaveALocalBehind() {
    int local = 0;
    int* address = &local;
    asm volatile("" : "+r"(address));  // hides from the compiler where the address came from
    leftBehind = address;
}

TEST(Sanitizer, CatchesAWriteIntoTheLocalsOfAFrameThatHasReturned) {
    EXPECT_DEATH(
        {
            leaveALocalBehind();
            *leftBehind = 1;
        },
        "stack-use-after-return")
        << "run with ASAN_OPTIONS=detect_stack_use_after_return=1, as scripts/test does";
}
#endif

}  // namespace
