// The system domain through compiled statements: engine facts, switches, boxes, the clipboard and the
// error report.
#include <gtest/gtest.h>

#include <cstdio>

#include "base/messages.h"
#include "platform/headless_desktop.h"
#include "platform/instance_counter.h"
#include "script_fixture.h"
#include "system_test_support.h"

namespace rova {
namespace {

using Text = std::optional<std::string>;

// A headless desktop whose boxes land in a temporary file the test reads back.
class CapturedDesktop {
  public:
    // m_file is declared before m_desktop, so the temporary file is already open when the desktop
    // is built on it.
    CapturedDesktop() : m_file(std::tmpfile()), m_desktop(m_file) {}
    ~CapturedDesktop() { std::fclose(m_file); }
    // Copies are deleted so that two objects never close the same FILE handle.
    CapturedDesktop(const CapturedDesktop&) = delete;
    CapturedDesktop& operator=(const CapturedDesktop&) = delete;
    HeadlessDesktop& desktop() { return m_desktop; }
    // Flushes pending writes and rewinds to the start, then reads byte by byte to EOF. It returns
    // everything written since construction, and can be called again later to read it all from the
    // start.
    std::string printed() {
        std::fflush(m_file);
        std::rewind(m_file);
        std::string text;
        for (int c; (c = std::fgetc(m_file)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

  private:
    std::FILE* m_file;
    HeadlessDesktop m_desktop;
};

// The engine reports fixed facts as text: version 304 and 32 colours. The file name ends with the
// test binary's name. Each unique id is 16 characters long and differs from the previous one.
TEST(SystemDomain, EngineFacts) {
    test::ScriptFixture fixture;
    EXPECT_EQ(fixture.result_of("system.rovavudar.version()"), Text("304"));
    Text file = fixture.result_of("system.rovavudar.filename()");
    ASSERT_TRUE(file.has_value());
    EXPECT_TRUE(file->ends_with("/system_domain_test")) << *file;
    EXPECT_EQ(fixture.result_of("system.getcolors()"), Text("32"));
    Text token = fixture.result_of("system.createuniqueid()");
    ASSERT_TRUE(token.has_value());
    EXPECT_EQ(token->size(), 16u);
    EXPECT_NE(fixture.result_of("system.createuniqueid()"), token);
    EXPECT_EQ(fixture.engine.error_report, "");
}

// The platform number reads 0 until os() has run once; after os() answers VISTA it reads 2, the
// platform that the version table pairs with VISTA.
TEST(SystemDomain, PlatformIsZeroUntilTheFirstOsCall) {
    test::ScriptFixture fixture;
    EXPECT_EQ(fixture.result_of("system.plateform()"), Text("0"));
    EXPECT_EQ(fixture.result_of("system.os()"), Text("VISTA"));
    EXPECT_EQ(fixture.result_of("system.plateform()"), Text("2"));
}

// The memory reading is three fields joined by exactly two "^^" separators, and the middle field
// must be a positive number.
TEST(SystemDomain, MachineReadings) {
    test::ScriptFixture fixture;
    Text memory = fixture.result_of("system.getmemoryinfo()");
    ASSERT_TRUE(memory.has_value());
    std::size_t first = memory->find("^^");
    ASSERT_NE(first, std::string::npos);
    std::size_t second = memory->find("^^", first + 2);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(memory->find("^^", second + 2), std::string::npos);
    // For "a^^12^^c", first is 1 and second is 5, so the substring starts at 3 with length 5 - 1 -
    // 2 = 2, giving "12".
    EXPECT_GT(std::stoll(memory->substr(first + 2, second - first - 2)), 0);

    Text language = fixture.result_of("system.language()");
    ASSERT_TRUE(language.has_value());
    EXPECT_FALSE(language->empty());
    Text user = fixture.result_of("system.getusername()");
    ASSERT_TRUE(user.has_value());
    EXPECT_FALSE(user->empty());
    Text computer = fixture.result_of("system.getcomputername()");
    ASSERT_TRUE(computer.has_value());
    // A computer name is held to at most 15 characters.
    EXPECT_LE(computer->size(), 15u);

    // Pointing the engine at an empty power-supply folder yields the cannot-tell battery values:
    // 255, 255, -1, -1 and 128.
    test::TemporaryFolder power;
    fixture.engine.system_command.power_supply_folder = power.path();
    EXPECT_EQ(fixture.result_of("system.battery.aclinestatus()"), Text("255"));
    EXPECT_EQ(fixture.result_of("system.battery.lifepercent()"), Text("255"));
    EXPECT_EQ(fixture.result_of("system.battery.lifetime()"), Text("-1"));
    EXPECT_EQ(fixture.result_of("system.battery.fulllifetime()"), Text("-1"));
    EXPECT_EQ(fixture.result_of("system.battery.batteryflag()"), Text("128"));
    EXPECT_EQ(fixture.engine.error_report, "");
}

// errormsg(n) gives the system text for error number n. A failed loadlibrary returns 0 and leaves
// its error number for lasterror(). errormsg() with no argument describes that same stored number.
TEST(SystemDomain, SystemErrorNumbersAndTexts) {
    test::ScriptFixture fixture;
    EXPECT_EQ(fixture.result_of("system.winapi.errormsg(2)"), Text("No such file or directory"));
    EXPECT_EQ(fixture.result_of("system.loadlibrary(\"/nonexistent/libnothing.so\")"), Text("0"));
    Text code = fixture.result_of("system.winapi.lasterror()");
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, "0"); // the failed load left its error number
    EXPECT_EQ(fixture.result_of("system.winapi.errormsg()"),
              Text(fixture.result_of("system.winapi.errormsg(" + *code + ")")));
    EXPECT_EQ(fixture.result_of("system.loadlibrary(\"libc.so.6\")"), Text("1"));
}

// The switches are read through a reference into the engine, so each statement's effect is visible
// here at once. The switch statements return no value.
TEST(SystemDomain, SwitchesLandInTheEngine) {
    test::ScriptFixture fixture;
    const PresentationSwitches& switches = fixture.engine.system_command.switches;
    EXPECT_FALSE(switches.hidden);
    EXPECT_FALSE(switches.show_in_taskbar);
    EXPECT_EQ(fixture.result_of("system._hidden(1)"), std::nullopt);
    EXPECT_EQ(fixture.result_of("system._showintaskbar(1)"), std::nullopt);
    EXPECT_EQ(fixture.result_of("system._debugmode(1)"), std::nullopt);
    // The object version is cut to its first 19 characters: "1.2.3-" plus thirteen letters.
    EXPECT_EQ(fixture.result_of("system._objectversion(\"1.2.3-abcdefghijklmnopqrstuvwxyz\")"), std::nullopt);
    EXPECT_TRUE(switches.hidden);
    EXPECT_TRUE(switches.show_in_taskbar);
    EXPECT_TRUE(switches.debug_mode);
    EXPECT_EQ(switches.object_version, "1.2.3-abcdefghijklm");
    fixture.result_of("system._hidden(0)");
    // A word that is not a number counts as off, so "yes" clears the taskbar switch.
    fixture.result_of("system._showintaskbar(yes)");
    EXPECT_FALSE(switches.hidden);
    EXPECT_FALSE(switches.show_in_taskbar);
    // An unknown priority word neither returns a value nor writes to the error report.
    EXPECT_EQ(fixture.result_of("system.ignorecriticalerrors(1)"), std::nullopt);
    EXPECT_EQ(fixture.result_of("system.priority(sideways)"), std::nullopt);
    EXPECT_EQ(fixture.engine.error_report, "");
}

// lasterror() returns the error report verbatim, and the report is empty before anything fails. An
// unknown word under system first reports an unknown keyword.
TEST(SystemDomain, LastErrorReturnsTheReportAndUnknownWordsCallFunctions) {
    test::ScriptFixture fixture;
    EXPECT_EQ(fixture.result_of("system.lasterror()"), Text(""));
    fixture.result_of("system.blink()");
    std::string report = fixture.engine.error_report;
    EXPECT_NE(report.find(msg::kUnknownKeyword), std::string::npos) << report;
    EXPECT_EQ(fixture.result_of("system.lasterror()"), Text(report));

    // Once the script defines function.system:blink, system.blink(5) runs that function with x set
    // to 5 instead of reporting an error.
    fixture.load("event.go\n&r=system.blink(5)\nevent.end\nfunction.system:blink(x)\n&seen=&x\nreturn(ok)"
                 "\nfunction.end\n");
    fixture.raise();
    EXPECT_EQ(fixture.variable("seen"), Text("5"));
}

// The headless desktop writes each box's text to the captured file. In a message, '#' splits the
// text into separate lines.
TEST(SystemDomain, MessageAndDialogBoxesHeadless) {
    test::ScriptFixture fixture;
    CapturedDesktop captured;
    fixture.engine.use_desktop(&captured.desktop());
    EXPECT_EQ(fixture.result_of("system.message(\"first line#second line\")"), std::nullopt);
    struct Case {
        const char* statement;
        const char* answer;
    };
    // The headless desktop answers with the default button, or the first button when there is no
    // default. The answer codes here are 1 OK, 2 Cancel, 4 Retry, 6 Yes and 7 No. For example, Yes
    // and No with default 2 answers No, giving 7.
    const Case cases[] = {
        {"system.dialog(Title,\"Go on?\",3,2,2)", "7"}, // Yes and No, the second is the default
        {"system.dialog(Title,\"Go on?\",3,1,2)", "6"},
        {"system.dialog(Title,\"Sure\",4,3)", "2"},  // Yes, No and Cancel
        {"system.dialog(Title,\"Again\",5,2)", "4"}, // Abort, Retry and Ignore
        {"system.dialog(Title,\"Again\",2,2)", "2"}, // Retry and Cancel
        {"system.dialog(Title,\"Fine\",1)", "1"},    // OK and Cancel
        {"system.dialog(Title,\"Plain\",9,4)", "1"}, // OK only: a default past the last button is the first
        {"system.dialog(Title,\"Plain\")", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fixture.result_of(c.statement), Text(c.answer)) << c.statement;
    // Each dialog prints its text once, after the message's two lines.
    EXPECT_EQ(captured.printed(),
              "first line\nsecond line\nGo on?\nGo on?\nSure\nAgain\nAgain\nFine\nPlain\nPlain\n");
    // captured is declared after fixture and so is destroyed first; detaching it here leaves the
    // engine on a different desktop instead of a destroyed one.
    fixture.engine.use_desktop(nullptr);
    EXPECT_EQ(&fixture.engine.desktop() == &captured.desktop(), false);
}

TEST(SystemDomain, DialogArgumentsBecomeTheRequest) {
    test::ScriptFixture fixture;
    // Registering the name "panel" at index 3 lets the dialog's owner argument resolve to window
    // 3.
    fixture.engine.windows.names[3] = "panel";
    // The recorder keeps the last request and always answers Retry, so the first statement returns
    // 4.
    struct Recorder final : HeadlessDesktop {
        DialogRequest last;
        DialogAnswer dialog(const DialogRequest& request) override {
            last = request;
            return DialogAnswer::Retry;
        }
    } recorder;
    fixture.engine.use_desktop(&recorder);
    // The arguments map by position: caption, text, buttons (5 is Abort/Retry/Ignore), default
    // button, icon (7 is Stop), owner window name, modality (2 is System), and the three trailing
    // 1s switch on foreground, topmost and right-to-left.
    EXPECT_EQ(fixture.result_of("system.dialog(\"Cap\",\"Body\",5,3,7,panel,2,1,1,1)"), Text("4"));
    EXPECT_EQ(recorder.last.caption, "Cap");
    EXPECT_EQ(recorder.last.text, "Body");
    EXPECT_EQ(recorder.last.buttons, DialogButtons::AbortRetryIgnore);
    EXPECT_EQ(recorder.last.default_button, 3);
    EXPECT_EQ(recorder.last.icon, DialogIcon::Stop);
    EXPECT_EQ(recorder.last.owner_window, 3);
    EXPECT_EQ(recorder.last.modality, DialogModality::System);
    EXPECT_TRUE(recorder.last.foreground && recorder.last.topmost && recorder.last.right_to_left);

    // Buttons 0 give OK only, icon 4 gives Exclamation, modality 3 gives Task, and "nowindow"
    // gives owner -1. The missing trailing flags stay false.
    fixture.result_of("system.dialog(Cap,Body,0,0,4,nowindow,3)");
    EXPECT_EQ(recorder.last.buttons, DialogButtons::Ok);
    EXPECT_EQ(recorder.last.icon, DialogIcon::Exclamation);
    EXPECT_EQ(recorder.last.owner_window, -1);
    EXPECT_EQ(recorder.last.modality, DialogModality::Task);
    EXPECT_FALSE(recorder.last.foreground || recorder.last.topmost || recorder.last.right_to_left);
}

// An empty clipboard has format "unknown" and empty text. Setting text returns no value and
// changes the format to "text", and clearing it returns the format to "unknown".
TEST(SystemDomain, ClipboardText) {
    test::ScriptFixture fixture;
    EXPECT_EQ(fixture.result_of("system.clipboard.get.format()"), Text("unknown"));
    EXPECT_EQ(fixture.result_of("system.clipboard.get.text()"), Text(""));
    EXPECT_EQ(fixture.result_of("system.clipboard.set.text(\"hello world\")"), std::nullopt);
    EXPECT_EQ(fixture.result_of("system.clipboard.get.format()"), Text("text"));
    EXPECT_EQ(fixture.result_of("system.clipboard.get.text()"), Text("hello world"));
    fixture.result_of("system.clipboard.clear()");
    EXPECT_EQ(fixture.result_of("system.clipboard.get.format()"), Text("unknown"));

    // A 300,000-character text comes back as 255,999 characters, so the clipboard text is capped
    // with no error report.
    fixture.set("t", std::string(300'000, 'x'));
    fixture.result_of("system.clipboard.set.text(&t)");
    Text long_text = fixture.result_of("system.clipboard.get.text()");
    ASSERT_TRUE(long_text.has_value());
    EXPECT_EQ(long_text->size(), 255'999u);
    EXPECT_EQ(fixture.engine.error_report, "");
}

TEST(SystemDomain, ClipboardImagesReportInvalidImage) {
    // Each statement gets a fresh fixture, so an error report left by one cannot satisfy the check
    // for the other.
    for (const char* statement : {"system.clipboard.get.image(1)", "system.clipboard.set.image(0)"}) {
        test::ScriptFixture fixture;
        fixture.result_of(statement);
        EXPECT_NE(fixture.engine.error_report.find("Invalid image."), std::string::npos) << statement;
    }
}

// Only registrations whose name is exactly kInstanceBaseName in the runtime folder are counted.
// The name with "family" appended is not counted, and leave() removes one registration from the
// count.
TEST(SystemDomain, CountsRunningEngines) {
    test::TemporaryFolder runtime;
    test::ScriptFixture fixture;
    fixture.engine.package.runtime_folder = runtime.path();
    EXPECT_EQ(fixture.result_of("system.rovavudar.countinstances()"), Text("0"));
    auto first = InstanceRegistration::enter(runtime.path(), kInstanceBaseName);
    auto second = InstanceRegistration::enter(runtime.path(), kInstanceBaseName);
    auto other = InstanceRegistration::enter(runtime.path(), std::string(kInstanceBaseName) + "family");
    ASSERT_FALSE(first.is_error() || second.is_error() || other.is_error());
    EXPECT_EQ(fixture.result_of("system.rovavudar.countinstances()"), Text("2"));
    first.value().leave();
    EXPECT_EQ(fixture.result_of("system.rovavudar.countinstances()"), Text("1"));
}

} // namespace
} // namespace rova
