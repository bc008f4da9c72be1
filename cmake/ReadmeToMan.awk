# Fills a manual page template from the README, so that the two never say different things.
#   awk -v version=V -v date=YYYY-MM-DD -v homepage=URL -f ReadmeToMan.awk README.md pimzel.6.in
# writes the page on stdout.
# A template line "@README Heading@" stands for the text under that heading of the README, up to
# the next heading, turned into roff. The Markdown it knows is what the README uses: paragraphs,
# "- " lists, tables (each row a tagged paragraph, the header's in bold), fenced code, `code`,
# **bold** and links. What has no place on a terminal is left out: images, HTML, and the block
# after a line "<!-- not in the manual page -->" (text for the README's readers alone, such as
# where a developer finds the tests). Any other template line is copied, with @VERSION@, @DATE@
# and @HOMEPAGE@ filled in.

FNR == NR {
    readme[++readme_lines] = $0
    next
}

/^@README .*@$/ {
    heading = substr($0, 9, length($0) - 9)
    if (!include_section(heading)) {
        print "ReadmeToMan.awk: the README has no heading \"" heading "\"" > "/dev/stderr"
        failed = 1
        exit 1
    }
    next
}

{
    gsub(/@VERSION@/, version)
    gsub(/@DATE@/, date)
    gsub(/@HOMEPAGE@/, homepage)
    print
}

END {
    if (failed)
        exit 1
}

function include_section(heading,    i, start) {
    for (i = 1; i <= readme_lines; i++) {
        if (readme[i] ~ /^#+ / && substr(readme[i], index(readme[i], " ") + 1) == heading) {
            start = i + 1
            break
        }
    }
    if (!start)
        return 0
    block = ""
    for (i = start; i <= readme_lines && readme[i] !~ /^#/; i++)
        convert_line(readme[i])
    return 1
}

# block is what the lines before made: "" (between paragraphs), "text", "list", "table", "code",
# or "skipped" for a block left out.
function convert_line(line,    cells) {
    if (block == "skipped") {
        if (line ~ /^[ \t]*$/)
            block = ""
    } else if (line ~ /^<!-- not in the manual page -->$/) {
        block = "skipped"
    } else if (block == "code") {
        if (line ~ /^```/) {
            print ".fi"
            print ".RE"
            block = ""
        } else {
            print roff_line(escape(line))
        }
    } else if (line ~ /^```/) {
        print ".PP"
        print ".RS"
        print ".nf"
        block = "code"
    } else if (line ~ /^[ \t]*$/) {
        block = ""
    } else if (line ~ /^(!\[|<)/) {
        # An image or HTML (the README's screenshots) has no place on a terminal.
    } else if (line ~ /^\|/) {
        # The first row names the columns, in bold; the second only underlines it.
        if (block != "table") {
            block = "table"
            table_row = 0
        }
        if (++table_row != 2) {
            split(substr(line, 2, length(line) - 2), cells, /\|/)
            print ".TP"
            print roff_line(table_cell(cells[1]))
            print roff_line(table_cell(cells[2]))
        }
    } else if (line ~ /^- /) {
        print ".IP \\(bu 2"
        print roff_line(inline(substr(line, 3)))
        block = "list"
    } else {
        if (block == "")
            print ".PP"
        else if (block == "table" || (block == "list" && line !~ /^ /))
            print ".PP"
        print roff_line(inline(trim(line)))
        if (block != "list" || line !~ /^ /)
            block = "text"
    }
}

function table_cell(text) {
    text = inline(trim(text))
    if (table_row > 1)
        return text
    # Code in a header stays bold: its own end of bold would end the header's.
    gsub(/\\fR/, "\\fB", text)
    return "\\fB" text "\\fR"
}

function trim(text) {
    sub(/^[ \t]+/, "", text)
    sub(/[ \t]+$/, "", text)
    return text
}

function escape(text) {
    gsub(/\\/, "\\e", text)
    return text
}

# A line that starts with a period or apostrophe would be read as a request.
function roff_line(text) {
    return text ~ /^[.']/ ? "\\&" text : text
}

function inline(text,    inner) {
    text = escape(text)
    while (match(text, /\[[^]]*\]\([^)]*\)/)) {
        inner = substr(text, RSTART + 1, RLENGTH)
        inner = substr(inner, 1, index(inner, "]") - 1)
        text = substr(text, 1, RSTART - 1) inner substr(text, RSTART + RLENGTH)
    }
    text = emphasise(text, "`")
    return emphasise(text, "**")
}

# Each span between a pair of marks in bold; code is never hyphenated, and its hyphens are minus
# signs to type.
function emphasise(text, mark,    out, start, end, inner) {
    out = ""
    while ((start = index(text, mark)) > 0) {
        end = index(substr(text, start + length(mark)), mark)
        if (end == 0)
            break
        inner = substr(text, start + length(mark), end - 1)
        if (mark == "`") {
            gsub(/-/, "\\-", inner)
            inner = "\\%" inner
        }
        out = out substr(text, 1, start - 1) "\\fB" inner "\\fR"
        text = substr(text, start + length(mark) + end - 1 + length(mark))
    }
    return out text
}
