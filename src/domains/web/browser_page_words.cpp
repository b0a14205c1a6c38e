// `browser.N.html|field|selection|execscript|getsource`: reading and changing the page a browser shows.
// Each command is one question to the page. The getters run in a script world of the engine's own, so
// a page that redefines built-ins cannot change what they read; the arguments travel as JSON data.
#include <string>

#include "domains/web/browser.h"
#include "domains/web/json_texts.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

// Forward declarations, so the dispatch table below can name handlers defined after it.
TextResult page_html(Engine&, int);
TextResult page_field(Engine&, int);
TextResult page_selection(Engine&, int);
TextResult page_execscript(Engine&, int);
TextResult page_getsource(Engine&, int);

// Maps the word after the browser number (keyword 3) to its handler.
struct PageWord {
    std::string_view keyword;
    TextResult (*handler)(Engine&, int);
};

// Both is_page_word and browser_page_word walk this array in order with an exact, case-sensitive
// comparison.
constexpr PageWord kPageWords[] = {
    {"html", page_html},           {"field", page_field},
    {"selection", page_selection}, {"execscript", page_execscript},
    {"getsource", page_getsource},
};

using platform::PageWorld;

// The questions, as functions of their arguments. `find` walks every element in document order and
// compares the tag and two attribute values without regard to case; an empty value matches anything.
constexpr std::string_view kFind =
    "var find=function(tag,a,av,c,cv,all){var lc=function(s){return String(s).toLowerCase();};"
    "var hit=function(e,n,v){if(v===''||n==='')return true;var x=e.getAttribute(n);"
    "return x!==null&&lc(x)===lc(v);};var out=[];var es=document.getElementsByTagName('*');"
    "for(var i=0;i<es.length;++i){var e=es[i];if(tag!==''&&lc(e.tagName)!==lc(tag))continue;"
    "if(!hit(e,a,av)||!hit(e,c,cv))continue;if(!all)return e;out.push(e);}return all?out:null;};";

// With set '1' the title is replaced before it is read back, so the answer is always the current
// title; page_html sends '1' only for a non-empty value, so an empty one just reads.
constexpr std::string_view kTitle = "function(v,set){if(set==='1')document.title=v;return document.title;}";
constexpr std::string_view kBackground =
    "function(v,set){if(set==='1')document.bgColor=v;return document.bgColor;}";
constexpr std::string_view kLinkColours =
    "function(l,v,a){document.linkColor=l;document.vlinkColor=v;document.alinkColor=a;return null;}";
// Attribute text is capped at 63999 characters; no element at the point answers null, while an
// element without the attribute answers an empty string.
constexpr std::string_view kPointAttribute =
    "function(x,y,n){var e=document.elementFromPoint(Number(x),Number(y));if(!e)return null;"
    "var v=e.getAttribute(n);return v===null?'':v.substring(0,63999);}";
constexpr std::string_view kPointTag = "function(x,y){var e=document.elementFromPoint(Number(x),Number(y));"
                                       "return e?e.tagName.substring(0,63999):null;}";
// Answers null when the document has no body.
constexpr std::string_view kSource = "function(){return document.body?document.body.outerHTML:null;}";
// The page's own code, as the page would run it: errors are its own and are swallowed.
constexpr std::string_view kRunCode = "function(code){try{(0,eval)(code);}catch(e){}return null;}";
// With html '1' the ranges are cloned into a detached div and its markup returned, otherwise the
// selection's plain text; no selection answers an empty string.
constexpr std::string_view kSelectionGet =
    "function(html){var s=window.getSelection();if(!s||s.rangeCount===0)return '';if(html!=='1')"
    "return s.toString();var d=document.createElement('div');for(var i=0;i<s.rangeCount;++i)"
    "d.appendChild(s.getRangeAt(i).cloneContents());return d.innerHTML;}";
// When execCommand refuses, the first range is emptied and the text inserted either as a text node
// or, for HTML, as a fragment parsed in the range's context.
constexpr std::string_view kSelectionPaste =
    "function(t,plain){if(document.execCommand(plain==='1'?'insertText':'insertHTML',false,t))return null;"
    "var s=window.getSelection();if(!s||s.rangeCount===0)return null;var "
    "r=s.getRangeAt(0);r.deleteContents();"
    "if(plain==='1'){r.insertNode(document.createTextNode(t));}else{"
    "r.insertNode(r.createContextualFragment(t));}return null;}";
// The second execCommand argument is true exactly when the value is empty; exceptions such as
// those from unknown command names are swallowed.
constexpr std::string_view kEditCommand =
    "function(name,v){try{document.execCommand(name,v==='',v);}catch(e){}return null;}";

// The whole question: the finder, then the command's own function that uses it.
std::string with_find(std::string_view body) {
    // The body is applied to the wrapper's own arguments, so find is in scope for it:
    // with_find(kElementList) gives "function(){var find=...;return
    // (function(tag,a,av,b){...}).apply(null,arguments);}".
    std::string text = "function(){";
    text += kFind;
    text += "return (";
    text += body;
    text += ").apply(null,arguments);}";
    return text;
}

// Collects attribute b of every element that matches the tag and one attribute pair, skipping
// elements without b; the second pair goes to find empty so it matches anything. The result is a
// JSON string array that parse_json_texts reads back.
constexpr std::string_view kElementList =
    "function(tag,a,av,b){var out=[];var es=find(tag,a,av,'','',true);for(var i=0;i<es.length;++i){"
    "var v=es[i].getAttribute(b);if(v!==null)out.push(v);}return JSON.stringify(out);}";
// Uses the first match: text '1' picks innerText or outerText, otherwise HTML, and any inner other
// than '0' picks the inner form.
constexpr std::string_view kElementContent =
    "function(tag,a,av,c,cv,text,inner){var e=find(tag,a,av,c,cv,false);if(!e)return null;"
    "if(text==='1')return inner!=='0'?e.innerText:e.outerText;return inner!=='0'?e.innerHTML:e.outerHTML;}";
constexpr std::string_view kElementAttribute =
    "function(tag,a,av,c,cv,n){var e=find(tag,a,av,c,cv,false);if(!e)return null;var v=e.getAttribute(n);"
    "return v===null?'':v;}";
// Same choice of element and form as the content getter, but writing v instead of reading.
constexpr std::string_view kElementSet =
    "function(tag,a,av,c,cv,v,text,inner){var e=find(tag,a,av,c,cv,false);if(!e)return null;"
    "if(text==='1'){if(inner!=='0')e.innerText=v;else e.outerText=v;}"
    "else{if(inner!=='0')e.innerHTML=v;else e.outerHTML=v;}return null;}";

// Form fields: the first of that kind and name, in document order.
constexpr std::string_view kField =
    "function(kind,name,v,set){var es=document.getElementsByTagName('*');for(var i=0;i<es.length;++i){"
    "var e=es[i];var t=e.tagName.toLowerCase();var ok=kind==='textarea'?t==='textarea':"
    "(t==='input'&&String(e.type).toLowerCase()===kind);if(!ok||e.getAttribute('name')!==name)continue;"
    "if(kind==='radio'){if(e.value!==v)continue;e.checked=true;return 'done';}"
    "if(kind==='checkbox'){if(set!=='1')return e.checked?'1':'0';e.checked=v==='1';return 'done';}"
    "if(set!=='1')return e.value;e.value=v;return 'done';}return 'not found';}";
// Selected options of the first select with that name, as texts or values joined with "^^";
// nothing selected gives an empty string.
constexpr std::string_view kSelectGet =
    "function(name,text){var es=document.getElementsByTagName('select');for(var i=0;i<es.length;++i){"
    "var e=es[i];if(e.getAttribute('name')!==name)continue;var out=[];for(var j=0;j<e.options.length;++j){"
    "var o=e.options[j];if(o.selected)out.push(text==='1'?o.text:o.value);}return out.join('^^');}"
    "return 'not found';}";
// keys arrives as one string, so each option is selected exactly when its text or value occurs
// within it, e.g. keys "red^^blue" selects the options valued red and blue and clears the rest.
constexpr std::string_view kSelectSet =
    "function(name,keys,text){var es=document.getElementsByTagName('select');for(var i=0;i<es.length;++i){"
    "var e=es[i];if(e.getAttribute('name')!==name)continue;for(var j=0;j<e.options.length;++j){"
    "var o=e.options[j];o.selected=keys.indexOf(text==='1'?o.text:o.value)>=0;}return 'done';}"
    "return 'not found';}";

// What `field` takes as keyword field 5 besides `select`: any part of this text.
constexpr std::string_view kFieldKinds = "textarea::text::password::radio::checkbox";

// Every text is escaped by json_array, so quotes or line breaks in script arguments cannot break
// out of the JSON literal.
std::string args_json(std::initializer_list<std::string_view> texts) {
    return json_array(std::span<const std::string_view>(texts.begin(), texts.size()));
}

// The JSON string is owned here and passed on as a view, which stays alive for the whole
// synchronous question.
TextResult ask(Engine& engine, int browser, PageWorld world, std::string_view script, std::string json) {
    return ask_page(engine, browser, world, script, json);
}

// The page functions compare flags with the strings '1' and '0', so booleans travel as those
// texts.
std::string_view flag_text(bool on) {
    return on ? "1" : "0";
}

TextResult page_html(Engine& engine, int browser) {
    const std::string_view word4 = engine.keyword(4);
    const std::string_view word5 = engine.keyword(5);
    const std::string_view word6 = engine.keyword(6);
    const std::string_view a1 = engine.argument(1);
    // Keywords 4 to 6 pick the question; combinations matched by none of the checks below end in
    // unknown_command, including frompoint with an unrecognised keyword 5.
    if (word4 == "frompoint") {
        const std::string x = number_text(int_arg(engine, 1, 0));
        const std::string y = number_text(int_arg(engine, 2, 0));
        if (word5 == "attribute")
            return ask(engine, browser, PageWorld::Isolated, kPointAttribute,
                       args_json({x, y, engine.argument(3)}));
        if (word5 == "tagname")
            return ask(engine, browser, PageWorld::Isolated, kPointTag, args_json({x, y}));
    }
    if (word4 == "get" && word5 == "element") {
        const std::string_view a2 = engine.argument(2), a3 = engine.argument(3), a4 = engine.argument(4),
                               a5 = engine.argument(5);
        // list answers nothing itself: it stores the values from index 0 upward into the script
        // array named by argument 5. A failed question or malformed JSON leaves the array
        // untouched.
        if (word6 == "list") {
            const std::string array_name(engine.argument(5));
            const TextResult answer = ask(engine, browser, PageWorld::Isolated, with_find(kElementList),
                                          args_json({a1, a2, a3, a4}));
            if (!answer) return std::nullopt;
            const std::optional<std::vector<std::string>> values = parse_json_texts(*answer);
            if (!values) return std::nullopt;
            const int array = engine.variables.find_or_create(array_name);
            std::int32_t index = 0;
            for (const std::string& value : *values)
                engine.variables.store_element(array, index++, value);
            return std::nullopt;
        }
        // Arguments 1 to 5 select the element; content takes its text flag from argument 7 and
        // inner flag from argument 8, while attribute takes the attribute name from argument 6.
        if (word6 == "content")
            return ask(engine, browser, PageWorld::Isolated, with_find(kElementContent),
                       args_json({a1, a2, a3, a4, a5, engine.argument(7), engine.argument(8)}));
        if (word6 == "attribute")
            return ask(engine, browser, PageWorld::Isolated, with_find(kElementAttribute),
                       args_json({a1, a2, a3, a4, a5, engine.argument(6)}));
    }
    if (word4 == "set" && word5 == "element" && word6 == "content") {
        // The answer is ignored; the view is repainted afterwards when one exists, and the command
        // returns nothing.
        ask(engine, browser, PageWorld::Isolated, with_find(kElementSet),
            args_json({a1, engine.argument(2), engine.argument(3), engine.argument(4), engine.argument(5),
                       engine.argument(6), engine.argument(7), engine.argument(8)}));
        BrowserSlot& slot = engine.browser.slots[static_cast<std::size_t>(browser)];
        if (slot.view) slot.view->repaint();
        return std::nullopt;
    }
    // An empty argument 1 only reads the title; a non-empty one sets and then returns it.
    // Background colour works the same way.
    if (word5 == "title")
        return ask(engine, browser, PageWorld::Isolated, kTitle, args_json({a1, flag_text(!a1.empty())}));
    if (word5 == "background" && word6 == "color")
        return ask(engine, browser, PageWorld::Isolated, kBackground,
                   args_json({a1, flag_text(!a1.empty())}));
    // Normal, visited and active link colours come from arguments 1 to 3 and are all written, even
    // empty ones.
    if (word5 == "link" && word6 == "color") {
        ask(engine, browser, PageWorld::Isolated, kLinkColours,
            args_json({a1, engine.argument(2), engine.argument(3)}));
        return std::nullopt;
    }
    return unknown_command(engine);
}

TextResult page_field(Engine& engine, int browser) {
    const std::string_view kind = engine.keyword(5);
    const std::string_view name = engine.argument(1);
    if (kind == "select") {
        // get reads texts when argument 2 is true, otherwise values; any other keyword 4 sets,
        // with keys from argument 2 and the text flag from argument 3.
        if (engine.keyword(4) == "get")
            return ask(engine, browser, PageWorld::Isolated, kSelectGet,
                       args_json({name, flag_text(truth_arg(engine, 2))}));
        return ask(engine, browser, PageWorld::Isolated, kSelectSet,
                   args_json({name, engine.argument(2), flag_text(truth_arg(engine, 3))}));
    }
    // An empty kind is refused explicitly, since searching for an empty view would succeed at
    // position 0.
    if (kind.empty() || kFieldKinds.find(kind) == std::string_view::npos) return unknown_command(engine);
    // An empty value means a read and any non-empty one a write; for radio the value names the
    // button to check.
    const std::string_view value = engine.argument(2);
    return ask(engine, browser, PageWorld::Isolated, kField,
               args_json({kind, name, value, flag_text(!value.empty())}));
}

TextResult page_selection(Engine& engine, int browser) {
    const std::string_view action = engine.keyword(4);
    if (action == "get" || action == "isempty") {
        // Markup is requested only when argument 1 starts with '0', e.g. "0" or "0x"; an empty
        // argument asks for plain text, which still passes through plain_selection_text.
        const bool html =
            engine.argument(1) == "0" || (!engine.argument(1).empty() && engine.argument(1)[0] == '0');
        const TextResult answer =
            ask(engine, browser, PageWorld::Isolated, kSelectionGet, args_json({flag_text(html)}));
        const std::string text = !answer ? std::string() : html ? *answer : plain_selection_text(*answer);
        // isempty tests the same text, so a page that cannot be asked reads as an empty selection.
        if (action == "isempty") return truth(text.empty());
        return text;
    }
    if (action == "paste") {
        // Pasting and editing commands run in PageWorld::Page, unlike the getters, which all use
        // PageWorld::Isolated.
        ask(engine, browser, PageWorld::Page, kSelectionPaste,
            args_json({engine.argument(1), flag_text(truth_arg(engine, 2))}));
        return std::nullopt;
    }
    if (action.empty()) return unknown_command(engine);
    // Any other keyword 4 becomes an execCommand name, with argument 1 as its value.
    ask(engine, browser, PageWorld::Page, kEditCommand, args_json({action, engine.argument(1)}));
    return std::nullopt;
}

TextResult page_execscript(Engine& engine, int browser) {
    std::string code(engine.argument(1));
    // Every newline is stripped before the code runs; carriage returns remain.
    std::erase(code, '\n');
    const std::string_view language = engine.argument(2);
    // Only the page's own script language runs; other languages (VBScript) are gone from browsers.
    const bool javascript = language.empty() || language == "JSCRIPT" || language == "jscript" ||
                            language == "JavaScript" || language == "javascript";
    // Any other language spelling is skipped without a message, and the command returns nothing in
    // both cases.
    if (javascript) ask(engine, browser, PageWorld::Page, kRunCode, args_json({code}));
    return std::nullopt;
}

TextResult page_getsource(Engine& engine, int browser) {
    return ask(engine, browser, PageWorld::Isolated, kSource, args_json({}));
}

} // namespace

bool is_page_word(std::string_view word) {
    for (const PageWord& entry : kPageWords)
        if (entry.keyword == word) return true;
    return false;
}

TextResult browser_page_word(Engine& engine, int browser) {
    // Keyword 3 picks the handler; each handler reads its further keywords and arguments from the
    // engine itself.
    const std::string_view word = engine.keyword(3);
    for (const PageWord& entry : kPageWords) {
        if (entry.keyword == word) return entry.handler(engine, browser);
    }
    return unknown_command(engine);
}

std::optional<std::string> ask_page(Engine& engine, int browser, platform::PageWorld world,
                                    std::string_view script, std::string_view json_arguments) {
    BrowserSlot& slot = engine.browser.slots[static_cast<std::size_t>(browser)];
    // Without a view, or one with nothing to ask, no question is sent and the answer is empty.
    if (!slot.view || !slot.view->has_view()) return std::nullopt;
    // Notifications that come while the page answers are held: no handler runs inside this statement.
    const bool was_waiting = engine.browser.page_command_waiting;
    engine.browser.page_command_waiting = true;
    std::optional<std::string> answer = slot.view->ask_page(world, script, json_arguments, kPageAnswerMs);
    engine.browser.page_command_waiting = was_waiting;
    return answer;
}

} // namespace rova
