# Writes the numbers of every message the installed editing component declares (SCI_NAME = NUMBER in
# qsciscintillabase.h), sorted and without repeats, one per line, as an initializer list.
# -DHEADER=path/to/qsciscintillabase.h -DOUTPUT=path/to/editor_known_messages.inc
file(STRINGS "${HEADER}" lines REGEX "^[ \t]*SCI_[A-Z0-9_]+[ \t]*=[ \t]*[0-9]+")
set(numbers "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[ \t]*SCI_[A-Z0-9_]+[ \t]*=[ \t]*([0-9]+).*$" "\\1" number "${line}")
  # SCI_START and friends mark ranges; they are no messages.
  if(line MATCHES "SCI_(START|OPTIONAL_START|LEXER_START)[ \t]*=")
    continue()
  endif()
  list(APPEND numbers ${number})
endforeach()
list(REMOVE_DUPLICATES numbers)
list(SORT numbers COMPARE NATURAL)
list(LENGTH numbers count)
if(count LESS 100)
  message(FATAL_ERROR "${HEADER} declares only ${count} editor messages")
endif()
string(JOIN ",\n" body ${numbers})
file(WRITE "${OUTPUT}.tmp" "// Generated from ${HEADER}; do not edit.\n${body},\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
