// Messages between engines: the sockets (order, flow control, answers, stale files) and what a
// receiving engine makes of them (texts, numbers, end-task).
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "base/messages.h"
#include "domains/system/extern_messages.h"
#include "platform/engine_messages.h"
#include "script_fixture.h"

namespace rova {
namespace {

namespace fs = std::filesystem;
using platform::Delivery;
using platform::EngineMessage;
using platform::MessageInbox;
using platform::MessageOutbox;
using Text = std::optional<std::string>;

// Gives each test its own socket folder under the system temporary folder, named from the process
// id and the test name. It is cleared before the test and removed after it, and set to owner-only
// permissions.
class MessageFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        folder =
            fs::temp_directory_path() / ("rova-msg-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Returns nullptr and records a failure carrying the bind error's message, so callers only
    // need ASSERT_TRUE on the result.
    std::unique_ptr<MessageInbox> bind(std::uint64_t handle) {
        auto inbox = MessageInbox::bind(folder, handle);
        if (!inbox) ADD_FAILURE() << inbox.error().message;
        return inbox ? inbox.release_value() : nullptr;
    }
    fs::path folder;
};

// Reads until `count` messages have arrived, waiting on the descriptor as the event loop would.
std::vector<EngineMessage> receive(MessageInbox& inbox, std::size_t count) {
    std::vector<EngineMessage> got;
    while (got.size() < count) {
        pollfd entry{inbox.descriptor(), POLLIN, 0};
        // A poll that times out after 10 seconds or fails ends the loop. The caller then gets
        // fewer than count messages, and the size check fails instead of hanging.
        if (::poll(&entry, 1, 10000) <= 0) break;
        inbox.drain([&got](const EngineMessage& message) {
            got.push_back(message);
            return true;
        });
    }
    return got;
}

TEST_F(MessageFolder, ALongTextArrivesWholeAndInOrderThroughAFullQueue) {
    auto inbox = bind(7);
    ASSERT_TRUE(inbox);
    // 65001 messages, far more than the queue can hold at once.
    const std::uint32_t count = 64999 + 2;
    std::atomic<int> failed{0};
    // The queue holds a handful of datagrams: the sender must wait for the receiver again and again.
    std::thread sender([&] {
        MessageOutbox outbox;
        for (std::uint32_t i = 0; i < count; ++i)
            if (outbox.post(folder, 7, {0x8001, 9, i}, 2000) != Delivery::Delivered) ++failed;
    });
    // The main thread receives while the sender thread posts. Without this the sender's waits for
    // room would time out.
    const std::vector<EngineMessage> got = receive(*inbox, count);
    sender.join();
    EXPECT_EQ(failed.load(), 0);
    ASSERT_EQ(got.size(), count);
    for (std::uint32_t i = 0; i < count; ++i)
        ASSERT_EQ(got[i].second, i) << "message " << i;
    // The socket file msg-7 must be readable and writable by its owner only, that is 0600.
    EXPECT_EQ((fs::status(folder / "msg-7").permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(MessageFolder, APostToAQueueThatStaysFullGivesUpInTime) {
    auto inbox = bind(8);
    ASSERT_TRUE(inbox);
    MessageOutbox outbox;
    Delivery last = Delivery::Delivered;
    int delivered = 0;
    // Posts with a 50 ms wait until one is not delivered. The cap of 100000 stops the loop if the
    // queue never fills.
    while (last == Delivery::Delivered && delivered < 100000) {
        last = outbox.post(folder, 8, {0x8001, 1, 65}, 50);
        if (last == Delivery::Delivered) ++delivered;
    }
    EXPECT_EQ(last, Delivery::TimedOut);
    EXPECT_GT(delivered, 0);
    // Nothing that was taken is lost.
    EXPECT_EQ(receive(*inbox, static_cast<std::size_t>(delivered)).size(),
              static_cast<std::size_t>(delivered));
}

TEST_F(MessageFolder, SendWaitsForTheReceiverToHandleTheMessage) {
    auto inbox = bind(9);
    ASSERT_TRUE(inbox);
    std::atomic<bool> handled{false};
    std::thread receiver([&] {
        pollfd entry{inbox->descriptor(), POLLIN, 0};
        ::poll(&entry, 1, 10000);
        // The receiver thread waits up to 10 seconds, then drains once. handled is set only for
        // message number 0x8005.
        inbox->drain([&](const EngineMessage& message) {
            handled = message.number == 0x8005;
            return true;
        });
    });
    MessageOutbox outbox;
    EXPECT_EQ(outbox.send(folder, 9, {0x8005, 1, 2}, 5000), Delivery::Delivered);
    // send returned Delivered only after the handler had set handled, so send waits for the
    // handler to run, not just for delivery.
    EXPECT_TRUE(handled.load()); // answered only after the handler ran
    receiver.join();
    // Nobody drains: the send gives up.
    EXPECT_EQ(outbox.send(folder, 9, {0x8005, 1, 2}, 100), Delivery::TimedOut);
    // No engine at all: at once.
    EXPECT_EQ(outbox.send(folder, 12345, {0x8005, 1, 2}, 5000), Delivery::NoEngine);
    EXPECT_EQ(outbox.post(folder, 12345, {0x8005, 1, 2}, 5000), Delivery::NoEngine);
}

TEST_F(MessageFolder, ASocketOfAnEngineThatIsGoneIsReplacedAndALiveOneIsNot) {
    // A dead engine's file: bound, then closed without removal.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = platform::message_socket_path(folder, 5).string();
    // The zeroed address plus a copy limited to one byte short of the buffer keeps sun_path
    // null-terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int dead = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_EQ(::bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(dead);
    ASSERT_TRUE(fs::exists(path));

    auto inbox = bind(5);
    ASSERT_TRUE(inbox);
    // While the first inbox lives, a second bind to the same handle is refused, even though the
    // stale file was replaced.
    EXPECT_TRUE(MessageInbox::bind(folder, 5).is_error()); // a running engine holds it
    MessageOutbox outbox;
    EXPECT_EQ(outbox.post(folder, 5, {0x8001, 1, 65000}, 100), Delivery::Delivered);
    // Destroying the inbox removes its socket file, so a later post finds no engine.
    inbox.reset();
    EXPECT_FALSE(fs::exists(path)); // the socket goes with its engine
    EXPECT_EQ(outbox.post(folder, 5, {0x8001, 1, 66}, 100), Delivery::NoEngine);
}

// The receiving engine.
struct Receiver {
    test::ScriptFixture fixture;
    // The script counts text events in texts and number events in numbers, and sets ended from its
    // terminate handler.
    Receiver() {
        fixture.load("event.extern:received\nvar.inc(texts)\nevent.end\n"
                     "event.extern:received:num\nvar.inc(numbers)\nevent.end\n"
                     "event.terminate\n&ended=1\nevent.end\n");
    }
    void text(std::uint32_t sender, std::uint32_t value) {
        receive_engine_message(fixture.engine, {kTextMessage, sender, value});
    }
    void run_queued() {
        // Runs due events while the next one is due at once, at most 8 rounds, so a handler that
        // keeps queueing work cannot loop forever.
        for (int i = 0; i < 8 && milliseconds_to_next_event(fixture.engine) == 0; ++i)
            run_due_events(fixture.engine);
    }
};

TEST(ReceivingEngine, TextsStartEndAndSenders) {
    Receiver r;
    r.text(42, 'x'); // without a start: ignored
    r.text(42, kTextEnd);
    r.text(42, kTextStart);
    r.text(42, 'h');
    // A start from sender 43 while 42's transfer is open does not interrupt it. Only 42's "hi" is
    // delivered, with one event, and 42 as the remote handle.
    r.text(43, kTextStart); // a second sender waits
    r.text(43, 'z');
    r.text(42, 'i');
    r.text(42, kTextEnd);
    r.run_queued();
    EXPECT_EQ(r.fixture.variable("texts"), Text("1"));
    EXPECT_EQ(r.fixture.result_of("extern.received()"), Text("hi"));
    EXPECT_EQ(r.fixture.result_of("extern.remotehandle()"), Text("42"));
}

TEST(ReceivingEngine, ATextTooLongIsAbandonedWithoutAnEvent) {
    // Tried at the limit and one character over it. Only the text that fits raises an event.
    for (const std::size_t length : {kMaxReceivedText, kMaxReceivedText + 1}) {
        Receiver r;
        r.text(7, kTextStart);
        for (std::size_t i = 0; i < length; ++i)
            r.text(7, 'a' + static_cast<std::uint32_t>(i % 26));
        r.text(7, kTextEnd);
        r.run_queued();
        const bool fits = length <= kMaxReceivedText;
        EXPECT_EQ(r.fixture.variable("texts"), fits ? Text("1") : std::nullopt) << length;
        // In both cases the received buffer holds exactly kMaxReceivedText characters.
        EXPECT_EQ(r.fixture.engine.extern_messages.received.size(), kMaxReceivedText);
        EXPECT_EQ(r.fixture.result_of("extern.remotehandle()"), Text("7"));
        // Abandoned: the next start opens a new transfer.
        r.text(8, kTextStart);
        // After the over-long text is dropped, a start from a new sender begins a new transfer.
        EXPECT_EQ(r.fixture.engine.extern_messages.sender, 8u);
    }
}

TEST(ReceivingEngine, NumbersAreCutTo16BitsAndTheIndexIsChecked) {
    Receiver r;
    receive_engine_message(r.fixture.engine, {kNumberMessage, 0x00020001, 0x11700003});
    r.run_queued();
    EXPECT_EQ(r.fixture.variable("numbers"), Text("1"));
    // extern.sendnum(h, 1, 2, 3, 70000) to this engine's own handle: handled at once here, with no
    // platform to post through.
    r.fixture.engine.extern_messages.own_handle = 77;
    // 70000 is cut to 16 bits: 70000 − 65536 = 4464, the fourth expected value.
    r.fixture.result_of("extern.sendnum(77,1,2,3,70000)");
    const char* expected[] = {"1", "2", "3", "4464"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.fixture.result_of("extern.receivednum(" + std::to_string(i) + ")"), Text(expected[i]));
    // An index past the end, a missing index and a negative one each give no result and report
    // kInvalidParamId.
    for (const char* bad : {"extern.receivednum(4)", "extern.receivednum()", "extern.receivednum(-1)"}) {
        r.fixture.engine.error_report.clear();
        EXPECT_EQ(r.fixture.result_of(bad), std::nullopt) << bad;
        EXPECT_NE(r.fixture.engine.error_report.find(msg::kInvalidParamId), std::string::npos) << bad;
    }
}

TEST(ReceivingEngine, EndTaskRunsTheShutdown) {
    Receiver r;
    // End-task runs the terminate handler and marks the shutdown done. receive_engine_message
    // returns false for this message.
    EXPECT_FALSE(receive_engine_message(r.fixture.engine, {kEndTaskMessage, 0, 0}));
    EXPECT_EQ(r.fixture.variable("ended"), Text("1"));
    EXPECT_TRUE(r.fixture.engine.app.shutdown_done);
}

TEST(ReceivingEngine, MessagesToNoEngineAreSilent) {
    Receiver r;
    r.fixture.engine.error_report.clear();
    // Messages to handle 99, which has no engine, and the other calls listed here leave the error
    // report empty and do not shut the engine down.
    for (const char* statement : {"extern.postmessage(99,16,0,0)", "extern.sendmessage(99,16,0,0)",
                                  "extern.sendstart(99)", "extern.endtask(0)", "extern.isvisible(99)"})
        r.fixture.result_of(statement);
    EXPECT_EQ(r.fixture.engine.error_report, "");
    EXPECT_FALSE(r.fixture.engine.app.shutdown_done);
}

} // namespace
} // namespace rova
