// The author's tool's help: one text per sub-command, printed by `vop help SUB` and `vop SUB --help`;
// the manual page is made from the same texts (`vop help all`).
#include <cstdio>
#include <string>

#include "app/vop_commands.h"

namespace rova::vop {

namespace {

// One sub-command's help: name is what `vop help NAME` and `vop NAME --help` look up, summary
// fills one overview row, and print_entry prints text verbatim.
struct HelpEntry {
    std::string_view name;
    std::string_view summary; // one line for the overview
    std::string_view text;    // usage, options, outputs and exit statuses
};

// Appended after each entry's text except run's, whose text states its own exit statuses.
constexpr std::string_view kExitStatuses =
    "exit status: 0 done, 1 failed (one line on standard error says why),\n"
    "2 the command line was not understood\n";

// The order here is the order of the overview rows and of the sections of `vop help all`. The help
// entry has no counterpart in main's kSubCommands, because main answers `help` before it
// dispatches.
constexpr HelpEntry kHelp[] = {
    {"compile", "compile script source into a script image",
     "usage: vop compile SOURCE.z [-o IMAGE] [--strict]\n"
     "\n"
     "Compiles SOURCE.z into a script image. Each problem is printed as SOURCE.z:LINE: message (code N);\n"
     "warnings (likely typos) are printed the same way and do not stop the image.\n"
     "\n"
     "  -o IMAGE   where the image goes (default: identity.zexe beside the source); its line map,\n"
     "             which lets errors name source lines, goes beside it\n"
     "  --strict   warnings count as errors: no image, exit status 1\n"},
    {"pack", "build a package from an object folder",
     "usage: vop pack FOLDER -o PACKAGE.vop [OPTIONS]\n"
     "\n"
     "Packs the files of FOLDER (not its sub-folders: a package holds files only) into PACKAGE.vop.\n"
     "When FOLDER holds identity.z and no identity.zexe, or an older one, the source is compiled first.\n"
     "A package needs its script image identity.zexe: without one, nothing is written.\n"
     "\n"
     "  -o PACKAGE.vop   the package to write (required)\n"
     "  --object ID      the object identifier, up to 16 characters (default: none); settings and\n"
     "                   window positions are kept under it, and its windows carry it as their class\n"
     "  --family ID      the family identifier, up to 16 characters (default: the object identifier)\n"
     "  --parent ID      the parent identifier, up to 16 characters\n"
     "  --short TEXT     the short description, up to 50 characters\n"
     "  --long TEXT      the long description, up to 200 characters\n"
     "  --sources        also pack the .z sources (left out by default)\n"
     "  --filter NAMES   pack only the files whose names appear in NAMES, in any case; names are\n"
     "                   joined with ^^ (for example \"identity.zexe^^face.png\"); a filter that\n"
     "                   leaves out identity.zexe is warned about\n"
     "\n"
     "Left out always: sub-folders (warned about), .def files, .z files (unless --sources) and files\n"
     "whose name ends in _ or _ and one character.\n"},
    {"unpack", "unpack a package into a folder",
     "usage: vop unpack PACKAGE.vop -C FOLDER [--filter NAMES]\n"
     "\n"
     "  -C FOLDER        where the files go (made when missing; required)\n"
     "  --filter NAMES   unpack only the named files (names joined with ^^, any case)\n"},
    {"info", "print a package's header fields and member table",
     "usage: vop info PACKAGE.vop\n"
     "\n"
     "Prints the object, parent and family identifiers, the two descriptions and each member with its\n"
     "size, on standard output.\n"},
    {"compress", "compress one file with the package codec", "usage: vop compress IN OUT\n"},
    {"expand", "expand one file compressed with the package codec", "usage: vop expand IN OUT\n"},
    {"run", "compile, pack and run a .z file, an object folder or a package",
     "usage: vop run TARGET [OPTIONS] [-- PARAMETERS...]\n"
     "\n"
     "TARGET is a .z source, an object folder (with identity.z or identity.zexe) or a .vop package.\n"
     "A source or folder is compiled and packed into a temporary folder that goes when the run ends.\n"
     "Options may stand before or after the target; the words after -- go to the object as its\n"
     "parameters.\n"
     "\n"
     "  --headless         run without a display (boxes print on standard output)\n"
     "  --timeout SECONDS  end the run after SECONDS with the normal shutdown\n"
     "  --trace            the engine prints each statement on standard error\n"
     "  --log FILE         script errors go to FILE instead of standard error (- : standard error,\n"
     "                     the default: vop run always shows them)\n"
     "  --object ID        the identity the object runs under (default: made from the name and the\n"
     "                     path of the source or folder, so settings and window positions stay from\n"
     "                     one run to the next); the family is the same\n"
     "  --watch            rebuild and start the object again each time a file of its folder (or the\n"
     "                     source) changes; Ctrl-C ends\n"
     "\n"
     "path.app names the source's own folder during the run.\n"
     "exit status: the engine's own (0 the object ran, 1 it could not start, 2 bad command line);\n"
     "1 when the target could not be built, 2 when vop did not understand the command line\n"},
    {"install", "install a package for this user, with a launcher",
     "usage: vop install PACKAGE.vop [--autostart]\n"
     "\n"
     "Copies the package to $XDG_DATA_HOME/rovavudar/objects/ (default ~/.local/share) and writes a\n"
     "launcher $XDG_DATA_HOME/applications/rovavudar-NAME.desktop that runs it.\n"
     "\n"
     "  --autostart   also start it with each session ($XDG_CONFIG_HOME/autostart/rovavudar-NAME.desktop)\n"},
    {"uninstall", "remove an installed package and its launchers",
     "usage: vop uninstall NAME\n"
     "\n"
     "Removes what vop install made for NAME (the package's file name without .vop): the package, the\n"
     "launcher and the autostart entry.\n"},
    {"help", "print the help of a sub-command",
     "usage: vop help [SUB-COMMAND | all]\n"
     "       vop SUB-COMMAND --help\n"},
};

// Linear search by exact, case-sensitive name, returning nullptr when nothing matches (for example
// "Compile"). print_help answers "all" and the empty name before it calls this.
const HelpEntry* find_help(std::string_view name) {
    for (const HelpEntry& entry : kHelp)
        if (entry.name == name) return &entry;
    return nullptr;
}

void print_entry(std::FILE* out, const HelpEntry& entry) {
    std::fwrite(entry.text.data(), 1, entry.text.size(), out);
    // run ends with the engine's exit status, so the shared statuses would be wrong for it; its
    // own text lists them instead.
    if (entry.name != "run")
        std::fprintf(out, "%.*s", static_cast<int>(kExitStatuses.size()), kExitStatuses.data());
}

} // namespace

// Writes to whatever stream it is given: main sends it to standard error when no sub-command was
// named, and print_help sends it to standard output.
void print_overview(std::FILE* out) {
    std::fprintf(out, "usage: vop SUB-COMMAND [ARGUMENTS]\n       vop --help | --version\n\nsub-commands:\n");
    // %-10.*s pads each name to ten columns so the summaries line up; the longest name here,
    // "uninstall", has nine characters.
    for (const HelpEntry& entry : kHelp)
        std::fprintf(out, "  %-10.*s %.*s\n", static_cast<int>(entry.name.size()), entry.name.data(),
                     static_cast<int>(entry.summary.size()), entry.summary.data());
    std::fprintf(out, "\n'vop help SUB-COMMAND' explains each one.\n");
}

// The empty name prints the overview, "all" prints the overview followed by every entry, and any
// other name must match an entry. The result is 0, or usage_error's 2 for an unknown name.
int print_help(std::string_view name) {
    if (name.empty()) {
        print_overview(stdout);
        return 0;
    }
    if (name == "all") {
        print_overview(stdout);
        for (const HelpEntry& entry : kHelp) {
            // A blank line, the name, then a blank line: this is the heading of each section of
            // `vop help all`, which the manual page is made from.
            std::printf("\n%.*s\n\n", static_cast<int>(entry.name.size()), entry.name.data());
            print_entry(stdout, entry);
        }
        return 0;
    }
    const HelpEntry* entry = find_help(name);
    // An unknown name is a command-line mistake, so it exits with 2 rather than fail's 1.
    if (entry == nullptr) return usage_error("help: no sub-command '" + std::string(name) + "'");
    print_entry(stdout, *entry);
    return 0;
}

} // namespace rova::vop
