# Reads a wlink map and prints what the link took in:
#
#   segment NAME CLASS        (CLASS "-" for a segment without one)
#   object PATH               an object file
#   module LIBRARY MODULE     a module of a library
#
# Every module with a symbol in the image has a "Module: FILE(NAME)" line in
# the memory map; for an object file, FILE and NAME are the same.

/\|   Segments   \|/ { in_segments = 1; next }

in_segments && /^Segment +Class +Group/ {
    class_column = index($0, "Class")
    group_column = index($0, "Group")
    next
}

in_segments && /^=====/ { next }

in_segments && class_column {
    if ($0 ~ /^[ \t]*$/) {
        if (segments) in_segments = 0
        next
    }
    class = substr($0, class_column, group_column - class_column)
    gsub(/ /, "", class)
    print "segment", $1, class == "" ? "-" : class
    segments++
    next
}

/^Module: .*\)$/ {
    line = substr($0, 9)
    for (open = length(line); open > 0 && substr(line, open, 1) != "("; open--)
        ;
    file = substr(line, 1, open - 1)
    name = substr(line, open + 1, length(line) - open - 1)
    if (tolower(file) ~ /\.lib$/) print "module", file, name
    else print "object", file
}

END { exit segments ? 0 : 1 }
