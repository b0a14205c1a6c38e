// The words the engine understands, as plain data for the compiler's warnings: the first keyword words
// of its dispatch table, the second words of the domains whose word lists are closed, and the names of
// the events it raises. A unit test compares these lists with the engine's own tables, so they cannot
// drift apart; a new domain word or event goes here too.
#pragma once

#include <span>
#include <string_view>

namespace rova::compiler::known {

// Keyword field 1 of every statement the dispatch table takes.
inline constexpr std::string_view kDomainWords[] = {
    "s", "?", "for", "if", "doevent", "event", "function", "return", "while", "time", "num", "draw",
    "var", "window", "str", "mouse", "rs232", "robot", "screen", "keyboard", "path", "browser", "sci",
    "menu", "disk", "http", "inet", "sound", "udp", "ftp", "extern", "app", "system", "vop", "anim",
    "reg", "shortcut", "inputbox", "treeview",
};

// Keyword field 2 of the domains that take no other second word (anything else calls a script
// function of the joined name). `window` and `keyboard` also take window names there, `time`, `path`
// and `reg` are not checked.
inline constexpr std::string_view kAppWords[] = {
    "booster",  "icon",    "minimize", "restore", "close",       "title",          "filename",  "name",
    "familyid", "version", "getparam", "execute", "cancelclose", "countinstances", "uninstall",
};
inline constexpr std::string_view kNumWords[] = {
    "compute", "eval", "abs",  "not",    "sin",         "cos",         "rgb",      "red",
    "green",   "blue", "char", "random", "changeangle", "getdistance", "getangle",
};
inline constexpr std::string_view kStrWords[] = {
    "sub",      "len",  "char",  "right", "left",    "lower",
    "upper",    "trim", "posex", "pos",   "replace", "adjustlinebreaks",
    "wraptext",
};
inline constexpr std::string_view kSystemWords[] = {
    "battery",        "rovavudar",       "ignorecriticalerrors",
    "winapi",         "getmemoryinfo",   "loadlibrary",
    "lasterror",      "priority",        "doevents",
    "beep",           "plateform",       "os",
    "clipboard",      "language",        "execute",
    "process",        "print",           "explore",
    "getcolors",      "getcomputername", "getusername",
    "_showintaskbar", "_hidden",         "_debugmode",
    "_objectversion", "createuniqueid",  "message",
    "dialog",
};
// `var.array.<word>` is the one three-word form; `array` itself counts as a second word.
inline constexpr std::string_view kVarWords[] = {
    "array", "inc", "dec", "free", "exists", "count", "get", "set", "getname", "getindex",
};
inline constexpr std::string_view kRs232Words[] = {
    "open", "send", "get", "close", "checksum",
};
inline constexpr std::string_view kVopWords[] = {
    "rebuild", "create", "extract", "extracted", "header", "currentheader", "code",
};

struct ClosedDomain {
    std::string_view domain;
    std::span<const std::string_view> words;
};

inline constexpr ClosedDomain kClosedDomains[] = {
    {"app", kAppWords}, {"num", kNumWords}, {"str", kStrWords},     {"system", kSystemWords},
    {"var", kVarWords}, {"vop", kVopWords}, {"rs232", kRs232Words},
};

// Every event name the engine raises. A window-scoped event of a window with a group name is raised as
// NAME:GROUP, so a handler name may also be one of these followed by ':' and a group.
inline constexpr std::string_view kEventNames[] = {
    "_initialize",
    "initialize",
    "load",
    "unload",
    "terminate",
    "error",
    "exception",
    "memoryfull",
    "gotfocus",
    "lostfocus",
    "minimize",
    "restore",
    "move",
    "resize",
    "winmove",
    "keyboard:down",
    "keyboard:press",
    "keyboard:up",
    "keyboard:global:down",
    "keyboard:global:up",
    "mouse:click",
    "mouse:dblclick",
    "mouse:doubleclick",
    "mouse:down",
    "mouse:up",
    "mouse:move",
    "mouse:enter",
    "mouse:exit",
    "mouse:rightclick",
    "mouse:right:click",
    "mouse:wheel:down",
    "mouse:wheel:up",
    "mouse:global:activate",
    "mouse:global:move",
    "mouse:global:lbutton:down",
    "mouse:global:lbutton:up",
    "mouse:global:lbutton:dblclick",
    "mouse:global:left:down",
    "mouse:global:left:up",
    "mouse:global:left:dblclick",
    "mouse:global:rbutton:down",
    "mouse:global:rbutton:up",
    "mouse:global:rbutton:dblclick",
    "mouse:global:right:down",
    "mouse:global:right:up",
    "mouse:global:right:dblclick",
    "browser:beforenavigate",
    "browser:_beforenavigate",
    "browser:vopcommand",
    "browser:command:error",
    "browser:mailtorequest",
    "browser:_navigatecomplete",
    "browser:navigatecomplete",
    "browser:documentcomplete",
    "browser:_documentcomplete",
    "browser:statuschange",
    "browser:_statuschange",
    "browser:titlechange",
    "browser:_titlechange",
    "browser:newwindow",
    "browser:download:begin",
    "browser:download:complete",
    "browser:download:progress",
    "browser:navigate:error",
    "browser:clienttohostwindow",
    "sound:channel:loaded",
    "sound:channel:endloop",
    "sound:channel:finished",
    "sound:channel:error",
    "sci:notify",
    "system:desktop:changed",
    "system:display:changed",
    "window:activate",
    "window:deactivate",
    "window:close",
    "window:gotfocus",
    "window:lostfocus",
    "window:move",
    "window:moved",
    "window:timer",
    "menu:click",
    "udp:datareceived",
    "udp:datasend",
    "udp:invalidhost",
    "ftp:connect",
    "ftp:success",
    "ftp:failure",
    "extern:received",
    "extern:received:num",
    "anim:start",
    "anim:move",
    "anim:end",
    "hit:screenborder",
    "hit:screenborder:right",
    "hit:screenborder:left",
    "hit:screenborder:bottom",
    "hit:screenborder:top",
    "statusicon:mouse:down",
    "statusicon:mouse:up",
    "statusicon:mouse:dblclick",
    "statusicon:mouse:rightclick",
    "statusicon:mouse:right:down",
    "statusicon:mouse:right:up",
    "statusicon:mouse:right:dblclick",
    "statusicon:mouse:move",
    "appbar:poschanged",
    "inputbox:change",
    "inputbox:enter",
    "inputbox:exit",
    "inputbox:mouse:click",
    "treeview:click",
    "treeview:dblclick",
    "treeview:onchange",
    "treeview:keydown",
    "treeview:keypress",
    "treeview:keyup",
    "treeview:mouse:down",
    "treeview:mouse:move",
    "treeview:mouse:up",
    "treeview:enter",
    "treeview:exit",
};

} // namespace rova::compiler::known
