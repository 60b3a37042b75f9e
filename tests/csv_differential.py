#!/usr/bin/env python3
"""quorvel-page --csv against Python's csv module, the reader most users know, on generated files.

Each file is written in a random dialect (delimiter, line ends, quoting, blank lines, encoding and
byte-order mark), or as a random soup of the characters that matter to CSV. The table on the page
that quorvel-page writes must hold the records that Python reads, with the differences that CSV
mode has on purpose: blank lines are no records, CR and CRLF inside quotes are LF (written as
<br>), short records get empty cells, what a page cannot show is U+FFFD, and without --delimiter
the delimiter is the one of , ; TAB | that splits the first records alike outside quotes.

    csv_differential.py QUORVEL_PAGE [FILES] [SEED]
"""
import csv
import html
import io
import os
import random
import re
import subprocess
import sys
import tempfile

CANDIDATES = [",", ";", "\t", "|"]
TOKENS = ["a", "bc", "Z9", "0", " ", "x y", "\u00e9", "\u20ac", "\U0001F600", "\u00df", "&", "<", ">", "'", "#",
          ",", ";", "\t", "|", '"', "\n", "\r", "\r\n", "\x01", "\x7f", "\x85", "\ufffe", "@", "<a@b.org>"]
SOUP = [",", ";", "\t", "|", '"', '"', "\n", "\r", "\r\n", " ", "a", "\u00e9", "x"]
ENCODINGS = [("utf-8", None, b""), ("utf-8", None, b"\xef\xbb\xbf"), ("utf-16-le", None, b"\xff\xfe"),
             ("utf-16-be", None, b"\xfe\xff"), ("windows-1252", "windows-1252", b""),
             ("iso-8859-15", "iso-8859-15", b"")]
CELL = re.compile(r'<t[dh] valign="[a-z]+" bgcolor="#[0-9a-fA-F]+" align="center">(?:<big>)?(.*?)<br>(?:</big>)?</t[dh]>\n',
                  re.S)
ROW = re.compile(r"\n<tr>\n(.*?)\n</tr>\n", re.S)
MAIL_LINK = re.compile(r'<a href="mailto:([^"]*)">(.*)</a>', re.S)


def cannot_show(c):
    n = ord(c)
    return ((n < 0x20 and c not in "\t\n") or 0x7f <= n <= 0x9f or 0xfdd0 <= n <= 0xfdef
            or (n & 0xfffe) == 0xfffe)


def as_page_shows(field):
    field = field.replace("\r\n", "\n").replace("\r", "\n")
    return "".join("\ufffd" if cannot_show(c) else c for c in field)


def python_records(text, delimiter):
    return [r for r in csv.reader(io.StringIO(text, newline=""), delimiter=delimiter) if r]


def searched_delimiter(text, most=50):
    """The candidate whose field count in the first record the most of the first records share
    (quotes opened at a record's start or after any candidate), then the one with more fields,
    then the one less often before a space (, ;) or between digits (,); comma on a tie."""
    first, agreeing, text_like, records = None, [0] * 4, [0] * 4, 0
    occurrences, state, last, last_after_digit, previous_digit = [0] * 4, "line", -1, False, False

    def end_record():
        nonlocal first, records
        fields = [n + 1 for n in occurrences]
        first = first or fields
        for i in range(4):
            agreeing[i] += fields[i] == first[i]
        records += 1

    for c in text:
        if state == "quoted":
            state = "quoted quote" if c == '"' else state
            continue
        if state == "quoted quote":
            if c == '"':
                state = "quoted"
                continue
            state = "unquoted"
        if c in "\r\n":
            if state != "line":
                end_record()
                occurrences, state = [0] * 4, "line"
                if records == most:
                    break
            last, previous_digit = -1, False
            continue
        if last >= 0:
            text_like[last] += (c == " " and last <= 1) or (last == 0 and last_after_digit and c.isdigit())
            last = -1
        if c == '"' and state in ("line", "field"):
            state, previous_digit = "quoted", False
            continue
        if c in CANDIDATES:
            i = CANDIDATES.index(c)
            occurrences[i] += 1
            last, last_after_digit, state = i, previous_digit, "field"
        else:
            state = "unquoted"
        previous_digit = c in "0123456789"
    if state != "line" and records < most:
        end_record()
    if first is None:
        return ","
    ranked = sorted((-agreeing[i], -first[i], text_like[i], i) for i in range(4) if first[i] > 1)
    if not ranked or (len(ranked) > 1 and ranked[0][:3] == ranked[1][:3]):
        return ","
    return CANDIDATES[ranked[0][3]]


def page_cell(text):
    link = MAIL_LINK.fullmatch(text)
    if link:  # a mail link stands for the cell it was made from
        return "<" + html.unescape(link.group(2)) + ">"
    return html.unescape(text.replace("<br>", "\n"))


def page_table(page):
    return [[page_cell(c) for c in CELL.findall(row)] for row in ROW.findall(page.decode("latin-1"))]


def random_field(rng):
    return "".join(rng.choice(TOKENS) for _ in range(rng.choice([0, 1, 1, 2, 3, 5])))


def dialect_file(rng):
    delimiter = rng.choice(CANDIDATES)
    terminator = rng.choice(["\n", "\r\n", "\r"])
    columns = rng.randint(1, 5)
    records = [[random_field(rng) for _ in range(columns)]]
    records += [[random_field(rng) for _ in range(rng.randint(1, columns))] for _ in range(rng.randint(0, 8))]
    out = io.StringIO(newline="")
    writer = csv.writer(out, delimiter=delimiter, lineterminator=terminator,
                        quoting=rng.choice([csv.QUOTE_MINIMAL, csv.QUOTE_ALL]))
    for record in records:
        if rng.random() < 0.2:
            out.write(terminator)  # a blank line
        writer.writerow(record)
    text = out.getvalue()
    if rng.random() < 0.2:
        text = text[: -len(terminator)]  # no line end after the last record
    return text, delimiter


def soup_file(rng):
    return "".join(rng.choice(SOUP) for _ in range(rng.randint(1, 40))), rng.choice(CANDIDATES)


def run(tool, folder, number, rng):
    text, delimiter = (dialect_file if rng.random() < 0.75 else soup_file)(rng)
    codec, name, mark = rng.choice(ENCODINGS)
    try:
        data = mark + text.encode(codec)
    except UnicodeEncodeError:
        codec, name, mark = ENCODINGS[0]
        data = text.encode(codec)
    args = [tool, "--csv", os.path.join(folder, f"{number}.csv"), "--output", "-"]
    if name:
        args += ["--encoding", name]
    if rng.random() < 0.5:
        args += ["--delimiter", delimiter]
    else:
        delimiter = searched_delimiter(text)
    with open(args[2], "wb") as f:
        f.write(data)
    try:
        # Bounded: a run on these small files takes milliseconds; one that hangs fails the test.
        done = subprocess.run(args, capture_output=True, env=dict(os.environ, SOURCE_DATE_EPOCH="1"), timeout=30)
    except subprocess.TimeoutExpired:
        done = subprocess.CompletedProcess(args, -9, b"", b"did not end within 30 s; it was killed")
        return False, "hung", text, args, done

    records = [[as_page_shows(f) for f in r] for r in python_records(text, delimiter)]
    if not records:
        return done.returncode == 2 and b"is empty" in done.stderr, "empty", text, args, done
    if done.returncode == 2 and b"a quoted field is not closed" in done.stderr:
        try:
            list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter, strict=True))
            return False, "not closed for quorvel-page only", text, args, done
        except csv.Error:
            return True, "not closed", text, args, done
    if any(len(r) > len(records[0]) for r in records):
        return done.returncode == 2 and b"more than the" in done.stderr, "too long", text, args, done
    expected = [r + [""] * (len(records[0]) - len(r)) for r in records]
    return done.returncode == 0 and page_table(done.stdout) == expected, "table", text, args, done


def main():
    tool = sys.argv[1]
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 2026)
    failures = 0
    kinds = {}
    with tempfile.TemporaryDirectory() as folder:
        for number in range(files):
            agreed, kind, text, args, done = run(tool, folder, number, rng)
            kinds[kind] = kinds.get(kind, 0) + 1
            if not agreed:
                failures += 1
                if failures <= 5:
                    print(f"disagree ({kind}): {text!r}\n  {' '.join(args[1:])}\n  status {done.returncode}: "
                          f"{done.stderr.decode(errors='replace').strip()}")
                    if done.returncode == 0:
                        delimiter = args[args.index("--delimiter") + 1] if "--delimiter" in args else None
                        print(f"  page:   {page_table(done.stdout)!r}\n  delimiter given: {delimiter!r}")
    print(f"{files} files, {failures} disagreements; {kinds}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
