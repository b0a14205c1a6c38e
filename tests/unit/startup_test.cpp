// Start-up and shutdown of one object: the package path rules, the one restart after a failed
// extraction, the library merge, the order of the start-up and shutdown events, cancelled closes, the
// working folder and the instance registration left behind.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/compiler.h"
#include "engine/startup.h"
#include "fake_platform.h"
#include "package/package.h"
#include "package_test_support.h"
#include "platform/instance_counter.h"

namespace rova {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::write_file;

// The message is only built when errors is not empty, so errors[0] is read only then; the image is
// returned even after a failed compile.
std::string compiled(std::string_view source) {
    auto result = compiler::compile_source(source);
    EXPECT_TRUE(result.errors.empty()) << "line " << result.errors[0].line_number;
    return result.image;
}

class Startup : public ::testing::Test {
  protected:
    // Pointing XDG_RUNTIME_DIR at the scratch folder keeps every run's working folders and
    // instance records inside it, under the runtime path checked later.
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", scratch.path().c_str(), 1);
        runtime = scratch.path() / "vezezizid";
    }

    // Packs the files (name, bytes) into NAME and returns its path.
    fs::path make_package(const std::string& name,
                          const std::vector<std::pair<std::string, std::string>>& files) {
        const fs::path folder = scratch.folder("src-" + name);
        for (const auto& [file, bytes] : files)
            write_file(folder / file, bytes);
        PackageState state;
        const fs::path package = scratch / name;
        // A fresh PackageState per build, so nothing from another package's header is carried in.
        const auto outcome = package::build_package(state, {.folder = folder, .package = package});
        EXPECT_EQ(outcome.code, package::kBuildDone) << outcome.detail;
        return package;
    }
    fs::path object_package(std::string_view source, const std::string& name = "obj.vop") {
        return make_package(name, {{"identity.zexe", compiled(source)}});
    }

    // Runs the engine and checks its exit status; gives the boxes it showed.
    std::vector<std::string> run(std::vector<std::string> parameters, int status = kExitRan) {
        // The engine program and its options are fixed, so a restart the engine asks for can be
        // checked argument by argument.
        StartupOptions options;
        options.parameters = std::move(parameters);
        options.executable = "/opt/bin/rovavudar";
        options.engine_program = "/opt/bin/rovavudar";
        options.engine_options = {"--headless"};
        // quit_requested is reset so a quit asked for in one run does not end the next at once.
        platform.quit_requested = false; // each run is a fresh process
        EXPECT_EQ(run_engine(options, platform, host), status);
        // host.boxes is not cleared here; it holds every box since the test last cleared it.
        return host.boxes;
    }

    // Working folders the runs left in the runtime folder.
    int working_folders() const {
        // The error_code form of directory_iterator makes a missing runtime folder count as 0
        // instead of throwing; the instances folder is not a working folder.
        int count = 0;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(runtime, error))
            if (entry.is_directory() && entry.path().filename() != "instances") ++count;
        return count;
    }

    ScratchFolder scratch;
    fs::path runtime;
    test::FakePlatform platform;
    test::RecordingHost host{platform};
};

struct PathCase {
    const char* path;
    const char* message; // the fatal box; "" when the object runs
};

TEST_F(Startup, PackagePathRules) {
    const fs::path upper =
        object_package("event.initialize()\nsystem.message(\"ran\")\napp.close()\nevent.end()\n", "Obj.VOP");
    const std::string missing = (scratch / "Gone.vop").string();
    const PathCase cases[] = {
        {"", "rovAvudar version 304"},
        {"notes.txt", "Cannot read this file : notes.txt"},
        {"/no/such/place.vopx", "Cannot find /no/such/place.vopx\n\nEngine version 304"},
        {missing.c_str(), ""},
        {upper.c_str(), "ran"}, // the ".vop" test is made on the lower-cased path; the path keeps its case
    };
    for (const PathCase& c : cases) {
        // Boxes pile up across runs, so they are cleared before each case.
        host.boxes.clear();
        // Only the "ran" case reaches the script; every other path ends with the fatal start
        // status.
        const bool runs = std::string_view(c.message) == "ran";
        const auto boxes = run({c.path}, runs ? kExitRan : kExitFatalStart);
        ASSERT_EQ(boxes.size(), 1u) << c.path;
        if (std::string_view(c.message).empty())
            EXPECT_EQ(boxes[0], "Cannot find " + missing + "\n\nEngine version 304");
        else
            EXPECT_EQ(boxes[0], c.message) << c.path;
    }
    // No path error makes the engine start another process.
    EXPECT_TRUE(platform.started.empty());
}

TEST_F(Startup, DefaultPackageBesideALinkedProgram) {
    // A name beside the program takes .vop in place of any extension; the engine program itself
    // has no default package.
    EXPECT_EQ(default_package_path("/apps/clock"), "/apps/clock.vop");
    EXPECT_EQ(default_package_path("/apps/clock.bin"), "/apps/clock.vop");
    EXPECT_EQ(default_package_path("/usr/bin/rovavudar"), "");
    EXPECT_EQ(default_package_path(""), "");
}

struct BrokenPackage {
    const char* name;
    std::string bytes;
};

TEST_F(Startup, FailedExtractionRestartsOnceAndLeavesNothing) {
    const fs::path good = object_package("event.initialize()\nevent.end()\n");
    const std::string whole = testing::read_file(good);
    // Three ways a package can fail to extract: empty, cut in half, and bytes of no package at
    // all.
    const BrokenPackage broken[] = {
        {"empty.vop", ""},
        {"truncated.vop", whole.substr(0, whole.size() / 2)},
        {"garbage.vop", std::string(4096, '\xA5')},
    };
    for (const BrokenPackage& b : broken) {
        platform.started.clear();
        const fs::path path = scratch / b.name;
        write_file(path, b.bytes);
        // The first failure shows no box and starts exactly one other process.
        EXPECT_TRUE(run({path.string()}, kExitFatalStart).empty()) << b.name;
        ASSERT_EQ(platform.started.size(), 1u) << b.name;
        EXPECT_EQ(platform.started[0].program, "/opt/bin/rovavudar");
        // The restart gets the engine's own options, then --retry, then -- before the original
        // parameters, with /norestart added last.
        EXPECT_EQ(platform.started[0].arguments,
                  (std::vector<std::string>{"--headless", "--retry", "--", path.string(), "/norestart"}));
        // The restarted engine fails the same way and stops there.
        platform.started.clear();
        // The marker is still recognised with blanks around it and in mixed case.
        run({path.string(), "  /NoRestart "}, kExitFatalStart);
        EXPECT_TRUE(platform.started.empty()) << b.name;
        // Neither the failed run nor its retry leaves a working folder.
        EXPECT_EQ(working_folders(), 0) << b.name;
    }
}

// app.close inside load stops that handler, so "after close" never shows; unload and terminate
// then follow.
TEST_F(Startup, EventOrderFromStartToExit) {
    const auto boxes =
        run({object_package("event._initialize()\nsystem.message(\"_initialize\")\nevent.end()\n"
                            "event.initialize()\nsystem.message(\"initialize\")\nevent.end()\n"
                            "event.load()\nsystem.message(\"load\")\napp.close()\n"
                            "system.message(\"after close\")\nevent.end()\n"
                            "event.unload()\nsystem.message(\"unload\")\nevent.end()\n"
                            "event.terminate()\nsystem.message(\"terminate\")\nevent.end()\n")
                 .string()});
    EXPECT_EQ(boxes, (std::vector<std::string>{"_initialize", "initialize", "load", "unload", "terminate"}));
    EXPECT_EQ(working_folders(), 0);
    // No instance registration is left after a normal exit.
    EXPECT_EQ(count_instances(runtime, kInstanceBaseName), 0);
}

TEST_F(Startup, LibrariesFollowTheMainImage) {
    // The main image's lines come first: every handler of a name runs in image order, so the main
    // image's `both` runs before the library's; each library's own events are reachable.
    const fs::path package = make_package(
        "lib.vop", {{"identity.zexe", compiled("event.initialize()\ndoevent.both()\ndoevent.one()\n"
                                               "doevent.two()\ndoevent.bye(50)\nevent.end()\n"
                                               "event.bye()\napp.close()\nevent.end()\n"
                                               "event.both()\nsystem.message(\"main\")\nevent.end()\n")},
                    {"_identity.lib", compiled("event.one()\nsystem.message(\"lib one\")\nevent.end()\n"
                                               "event.both()\nsystem.message(\"lib\")\nevent.end()\n")},
                    {"_identity2.lib", compiled("event.two()\nsystem.message(\"lib two\")\nevent.end()\n")}});
    // The main image's both handler runs before the library's, followed by each library's own
    // events.
    EXPECT_EQ(run({package.string()}), (std::vector<std::string>{"main", "lib", "lib one", "lib two"}));
}

TEST_F(Startup, CancelledCloseKeepsRunningAndAsksAgain) {
    // A handler interrupted by the run-now `terminate` is not resumed; the engine runs on, so the event
    // queued before the close still comes, and its close asks the script again.
    const auto boxes = run({object_package("event.initialize()\n&n=s(0)\nevent.end()\n"
                                           "event.load()\ndoevent.again(10)\napp.close()\n"
                                           "system.message(\"not resumed\")\nevent.end()\n"
                                           "event.again()\nsystem.message(\"still here\")\napp.close()\n"
                                           "app.close()\nevent.end()\n"
                                           "event.terminate()\nvar.inc(n)\nsystem.message(\"terminate \"&n)\n"
                                           "if(&n<2)\napp.cancelclose(1)\nif.end()\nevent.end()\n")
                                .string()});
    // The first terminate cancels the close, the again event still arrives, and the second
    // terminate lets the close through.
    EXPECT_EQ(boxes, (std::vector<std::string>{"terminate 1", "still here", "terminate 2"}));
}

TEST_F(Startup, WorkingFolderStaysOnlyWhenKept) {
    // app.close(0) removes the working folder; app.close(1) keeps it.
    run({object_package("event.load()\napp.close(0)\nevent.end()\n", "a.vop").string()});
    EXPECT_EQ(working_folders(), 0);
    run({object_package("event.load()\napp.close(1)\nevent.end()\n", "b.vop").string()});
    ASSERT_EQ(working_folders(), 1);
    // The kept folder still holds the extracted image.
    for (const auto& entry : fs::directory_iterator(runtime)) {
        if (entry.is_directory() && entry.path().filename() != "instances") {
            EXPECT_TRUE(fs::exists(entry.path() / "identity.zexe"));
        }
    }
    EXPECT_EQ(count_instances(runtime, kInstanceBaseName), 0);
}

// The header's object identifier becomes the window class.
TEST_F(Startup, WindowsCarryTheObjectIdentifier) {
    const fs::path folder = scratch.folder("src-classy");
    write_file(folder / "identity.zexe", compiled("event.initialize()\napp.close()\nevent.end()\n"));
    PackageState state;
    state.header.object_id = "classy";
    const fs::path package = scratch / "classy.vop";
    ASSERT_EQ(package::build_package(state, {.folder = folder, .package = package}).code,
              package::kBuildDone);
    run({package.string()});
    EXPECT_EQ(platform.window_class, "classy");
}

// Without identity.zexe the run ends fatally at once, with no box, no form and no working folder
// left.
TEST_F(Startup, PackageWithoutImageEndsAtOnce) {
    const fs::path package = make_package("noimage.vop", {{"readme.txt", "no script here"}});
    EXPECT_TRUE(run({package.string()}, kExitFatalStart).empty());
    EXPECT_TRUE(platform.forms_made.empty());
    EXPECT_EQ(working_folders(), 0);
}

} // namespace
} // namespace rova
