// Instance counting: registrations by name, leaving, and engines that die without leaving.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "package_test_support.h"
#include "platform/instance_counter.h"

namespace rova {
namespace {

using rova::testing::ScratchFolder;

// Counts are kept per exact name: two registrations of one name in the same process count as 2,
// while a longer name ("dev_erevidedoCLOCK") or a shorter prefix ("dev_erevided") is counted on
// its own.
TEST(InstanceCounter, RegisterCountAndLeaveByName) {
    ScratchFolder runtime;
    EXPECT_EQ(count_instances(runtime.path(), "dev_erevidedo"), 0);
    auto first = InstanceRegistration::enter(runtime.path(), "dev_erevidedo");
    auto second = InstanceRegistration::enter(runtime.path(), "dev_erevidedo");
    auto other = InstanceRegistration::enter(runtime.path(), "dev_erevidedoCLOCK");
    ASSERT_FALSE(first.is_error() || second.is_error() || other.is_error());
    EXPECT_EQ(count_instances(runtime.path(), "dev_erevidedo"), 2);
    EXPECT_EQ(count_instances(runtime.path(), "dev_erevidedoCLOCK"), 1);
    EXPECT_EQ(count_instances(runtime.path(), "dev_erevided"), 0);

    // leave() removes the entry at once, while the registration object itself still lives inside
    // `first`.
    first.value().leave();
    EXPECT_FALSE(first.value().is_registered());
    EXPECT_EQ(count_instances(runtime.path(), "dev_erevidedo"), 1);
    {
        // Moving the registration out of its result neither adds nor removes an entry, so the
        // count stays at 1 until the moved object goes out of scope.
        InstanceRegistration moved = second.release_value();
        EXPECT_EQ(count_instances(runtime.path(), "dev_erevidedo"), 1);
    } // leaves on destruction
    EXPECT_EQ(count_instances(runtime.path(), "dev_erevidedo"), 0);
}

// Dots, slashes and backslashes in a name still count under that same name, and the runtime folder
// then holds only "instances", so the name created nothing beside or above it.
TEST(InstanceCounter, NamesWithSeparatorsStayInsideTheFolder) {
    ScratchFolder runtime;
    auto odd = InstanceRegistration::enter(runtime.path(), "dev_erevidedo../../x\\y");
    ASSERT_FALSE(odd.is_error());
    EXPECT_EQ(count_instances(runtime.path(), "dev_erevidedo../../x\\y"), 1);
    EXPECT_EQ(rova::testing::listing(runtime.path()), "instances");
}

// The limit is inclusive: one byte past kMaxInstanceNameLength is refused and leaves no entry,
// while name.substr(1), exactly at the limit, is accepted.
TEST(InstanceCounter, OverlongNameIsRefused) {
    ScratchFolder runtime;
    const std::string name(kMaxInstanceNameLength + 1, 'n');
    EXPECT_TRUE(InstanceRegistration::enter(runtime.path(), name).is_error());
    EXPECT_EQ(count_instances(runtime.path(), name), 0);
    EXPECT_FALSE(InstanceRegistration::enter(runtime.path(), name.substr(1)).is_error());
}

TEST(InstanceCounter, KilledEngineIsNeverCounted) {
    ScratchFolder runtime;
    auto mine = InstanceRegistration::enter(runtime.path(), "dev_erevidedo");
    ASSERT_FALSE(mine.is_error());

    // The pipe makes the parent wait until the child has finished enter() and reported 'r' or 'e',
    // so the count of 2 cannot be taken too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto registration = InstanceRegistration::enter(runtime.path(), "dev_erevidedo");
        const char byte = registration.is_error() ? 'e' : 'r';
        (void)!write(ready[1], &byte, 1);
        // The child never returns, so its registration stays live until SIGKILL ends it without
        // running leave() or any destructor.
        for (;;)
            pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    ASSERT_EQ(byte, 'r');
    EXPECT_EQ(count_instances(runtime.path(), "dev_erevidedo"), 2);

    // After SIGKILL and waitpid the child is gone without leaving, so the drop back to 1 must come
    // from count_instances noticing the dead holder itself.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(count_instances(runtime.path(), "dev_erevidedo"), 1);
    EXPECT_EQ(count_instances(runtime.path(), "dev_erevidedo"), 1); // the dead entry was swept away
}

} // namespace
} // namespace rova
