"""Splits a C++ header into tokens.

Comments vanish, preprocessor lines are kept apart (only their text and line matter to the
parser), string and character literals stay whole, so nothing inside them can look like code.
Every token remembers its line and whether white space came before it, which lets the parser
give the text of a type or a default value back in a tidy form.
"""

from .errors import HeaderError

IDENT = "ident"
NUMBER = "number"
STRING = "string"
CHAR = "char"
PUNCT = "punct"

# Longest first; '>>' is deliberately absent so that nested template arguments close one by one.
_PUNCTUATORS = ["...", "::", "->", "<=", ">=", "==", "!=", "&&", "||", "+=", "-=", "*=", "/=",
                "|=", "&=", "^=", "<<", "++", "--"]

_STRING_PREFIXES = ("u8R", "uR", "UR", "LR", "R", "u8", "u", "U", "L")


# Reflection markers that may not hide in a branch the tool had to guess about.
_REFLECTION_MARKERS = ("UPROPERTY", "UFUNCTION", "UCLASS", "USTRUCT", "UENUM", "UINTERFACE")


class Token:
    __slots__ = ("kind", "text", "line", "space_before", "enabled")

    def __init__(self, kind, text, line, space_before):
        self.kind = kind
        self.text = text
        self.line = line
        self.space_before = space_before
        self.enabled = True

    def is_ident(self, text=None):
        return self.kind == IDENT and (text is None or self.text == text)

    def is_punct(self, text):
        return self.kind == PUNCT and self.text == text

    def __repr__(self):
        return "Token(%s %r @%d)" % (self.kind, self.text, self.line)


class _Branch:
    """One open #if chain: is the current branch compiled, was a branch taken, and does that
    rest on a condition the tool could not evaluate (the guess of line guess_line)?"""

    def __init__(self, enabled, guess_line):
        self.enabled = enabled
        self.taken = enabled
        self.guess_line = guess_line
        # Skipped only because of a guess: the build may well compile this branch.
        self.unsure = False


class Directive:
    """A preprocessor line, continuation lines joined."""
    __slots__ = ("text", "line")

    def __init__(self, text, line):
        self.text = text
        self.line = line


def _is_ident_start(c):
    return c.isalpha() or c == "_" or ord(c) > 127


def _is_ident_char(c):
    return c.isalnum() or c == "_" or ord(c) > 127


def tokenize(source):
    """Returns (tokens, directives) for the text of one header."""
    tokens = []
    directives = []
    # One entry per open #if: (this branch is compiled, an earlier branch was taken).
    conditions = []

    def emit(token):
        disabled = [branch for branch in conditions if not branch.enabled]
        token.enabled = not disabled
        if disabled and token.kind == IDENT and token.text in _REFLECTION_MARKERS \
                and all(branch.unsure for branch in disabled):
            raise HeaderError(token.line, "%s in a conditional branch the header tool cannot "
                              "evaluate (the branch taken depends on the condition of line %d); "
                              "move it out of the #if or use #if 0 / #if 1"
                              % (token.text, disabled[-1].guess_line))
        tokens.append(token)
    i = 0
    n = len(source)
    line = 1
    space = True
    at_line_start = True

    while i < n:
        c = source[i]
        if c == "\n":
            line += 1
            i += 1
            space = True
            at_line_start = True
            continue
        if c in " \t\r\f\v":
            i += 1
            space = True
            continue
        if c == "\\" and i + 1 < n and source[i + 1] in "\r\n":
            # A line continuation outside a directive is only white space.
            i += 1
            continue
        if source.startswith("//", i):
            while i < n and source[i] != "\n":
                # A backslash at the end of a line comment continues the comment.
                if source[i] == "\\" and source.startswith("\n", i + 1):
                    line += 1
                    i += 1
                i += 1
            space = True
            continue
        if source.startswith("/*", i):
            i, line = _skip_block_comment(source, i, line)
            space = True
            continue
        if c == "#" and at_line_start:
            start_line = line
            parts = []
            while i < n and source[i] != "\n":
                if source[i] == "\\" and source.startswith("\n", i + 1):
                    line += 1
                    i += 2
                    parts.append(" ")
                    continue
                if source.startswith("//", i):
                    while i < n and source[i] != "\n":
                        i += 1
                    break
                if source.startswith("/*", i):
                    i, line = _skip_block_comment(source, i, line)
                    parts.append(" ")
                    continue
                if source[i] in "\"'":
                    end = _skip_quoted(source, i, line)
                    parts.append(source[i:end])
                    i = end
                    continue
                parts.append(source[i])
                i += 1
            directive = Directive("".join(parts).strip(), start_line)
            directives.append(directive)
            _track_conditional(conditions, directive)
            continue

        at_line_start = False
        if _is_ident_start(c):
            j = i + 1
            while j < n and _is_ident_char(source[j]):
                j += 1
            word = source[i:j]
            if j < n and source[j] in "\"'" and word in _STRING_PREFIXES:
                if source[j] == '"' and "R" in word:
                    end, newlines = _skip_raw_string(source, j, line)
                    emit(Token(STRING, source[i:end], line, space))
                    line += newlines
                else:
                    end = _skip_quoted(source, j, line)
                    kind = STRING if source[j] == '"' else CHAR
                    emit(Token(kind, source[i:end], line, space))
                i = end
            else:
                emit(Token(IDENT, word, line, space))
                i = j
            space = False
            continue
        if c.isdigit() or (c == "." and i + 1 < n and source[i + 1].isdigit()):
            j = i + 1
            while j < n:
                d = source[j]
                if d in "eEpP" and j + 1 < n and source[j + 1] in "+-":
                    j += 2
                elif _is_ident_char(d) or d == ".":
                    j += 1
                elif d == "'" and j + 1 < n and _is_ident_char(source[j + 1]):
                    j += 2  # digit separator
                else:
                    break
            emit(Token(NUMBER, source[i:j], line, space))
            i = j
            space = False
            continue
        if c in "\"'":
            end = _skip_quoted(source, i, line)
            emit(Token(STRING if c == '"' else CHAR, source[i:end], line, space))
            i = end
            space = False
            continue
        for p in _PUNCTUATORS:
            if source.startswith(p, i):
                emit(Token(PUNCT, p, line, space))
                i += len(p)
                break
        else:
            emit(Token(PUNCT, c, line, space))
            i += 1
        space = False
    if conditions:
        raise HeaderError(line, "#if without #endif")
    return [t for t in tokens if t.enabled], directives


_DISABLED_CONDITIONS = ("0", "false")
_ENABLED_CONDITIONS = ("1", "true")


def _evaluate(argument, line):
    """(branch compiled?, line of the guess or None): conditions other than 0/1/false/true
    are taken as true, since the tool cannot know the build's macros."""
    if argument in _DISABLED_CONDITIONS:
        return False, None
    if argument in _ENABLED_CONDITIONS:
        return True, None
    return True, line


def _track_conditional(conditions, directive):
    """Keeps the #if stack. A branch skipped because an earlier one was guessed to be taken is
    marked unsure: a reflected declaration there is an error, not a silent skip."""
    words = directive.text[1:].strip().split(None, 1)
    if not words:
        return
    keyword = words[0]
    argument = words[1].strip() if len(words) > 1 else ""
    if keyword in ("if", "ifdef", "ifndef"):
        if keyword == "if":
            enabled, guess = _evaluate(argument, directive.line)
        else:
            enabled, guess = True, directive.line
        conditions.append(_Branch(enabled, guess))
    elif keyword in ("elif", "else"):
        if not conditions:
            raise HeaderError(directive.line, "#%s without #if" % keyword)
        top = conditions[-1]
        if top.taken:
            top.enabled = False
            own_false = keyword == "elif" and argument in _DISABLED_CONDITIONS
            top.unsure = top.guess_line is not None and not own_false
        elif keyword == "else":
            top.enabled = True
        else:
            top.enabled, guess = _evaluate(argument, directive.line)
            top.guess_line = top.guess_line or guess
        top.taken = top.taken or top.enabled
    elif keyword == "endif":
        if not conditions:
            raise HeaderError(directive.line, "#endif without #if")
        conditions.pop()


def _skip_block_comment(source, start, line):
    """(index past the comment that opens at source[start], line number after it)."""
    end = source.find("*/", start + 2)
    if end < 0:
        raise HeaderError(line, "unterminated block comment")
    return end + 2, line + source.count("\n", start, end)


def _skip_quoted(source, start, line):
    """Index just past the literal that opens at source[start] (a quote)."""
    quote = source[start]
    i = start + 1
    n = len(source)
    while i < n:
        c = source[i]
        if c == "\\":
            i += 2
            continue
        if c == quote:
            return i + 1
        if c == "\n":
            break
        i += 1
    what = "string" if quote == '"' else "character"
    raise HeaderError(line, "unterminated %s literal" % what)


def _skip_raw_string(source, quote, line):
    """Index past a raw string whose '"' is at source[quote], and the newlines it spans."""
    paren = source.find("(", quote)
    if paren < 0 or paren - quote > 17:
        raise HeaderError(line, "malformed raw string literal")
    delimiter = source[quote + 1:paren]
    end = source.find(")" + delimiter + '"', paren)
    if end < 0:
        raise HeaderError(line, "unterminated raw string literal")
    end += len(delimiter) + 2
    return end, source.count("\n", quote, end)


def join_tokens(tokens):
    """The tokens as one line of text, with a single space wherever the source had white space."""
    out = []
    for index, token in enumerate(tokens):
        if index and token.space_before:
            out.append(" ")
        out.append(token.text)
    return "".join(out)
