"""Finds the reflected declarations of a header in its tokens.

Only what the generated code needs is understood: the reflected type heads, the GENERATED_BODY
lines, UPROPERTY declarators (name, type text, default) and UFUNCTION signatures. Types are kept
as text; the C++ compiler works out what they are when it builds the generated code.
"""

import os
import re

from .errors import HeaderError
from .specifiers import is_known
from .lexer import IDENT, NUMBER, PUNCT, STRING, join_tokens, tokenize
from .model import (Enum, EnumEntry, Function, HeaderInfo, NativeInterface, Parameter, Property,
                    Record, Specifier, SpecifierList)

BODY_MACROS = ("GENERATED_BODY", "GENERATED_UCLASS_BODY", "GENERATED_USTRUCT_BODY",
               "GENERATED_UINTERFACE_BODY", "GENERATED_IINTERFACE_BODY")
TYPE_MARKERS = ("UCLASS", "USTRUCT", "UENUM", "UINTERFACE")
MEMBER_MARKERS = ("UPROPERTY", "UFUNCTION")
# Specifier values the engine also keeps as metadata.
_COPIED_TO_META = ("Category", "DisplayName", "ToolTip")
# Words that end a parameter's type rather than name the parameter ("unsigned int").
_TYPE_WORDS = {"int", "char", "short", "long", "unsigned", "signed", "float", "double", "bool",
               "void", "const", "volatile", "auto", "wchar_t", "char8_t", "char16_t", "char32_t"}
_FUNCTION_PREFIXES = {"virtual", "static", "inline", "FORCEINLINE", "FORCENOINLINE", "explicit",
                      "constexpr", "UE_NODISCARD"}
_API_MACRO = re.compile(r"^[A-Z0-9_]+_API$")


def parse_header(path, source):
    tokens, directives = tokenize(source)
    info = HeaderInfo(path)
    _Parser(tokens, info).parse()
    _check_generated_include(info, directives)
    return info


def _check_generated_include(info, directives):
    if info.is_empty:
        return
    stem = os.path.splitext(os.path.basename(info.path))[0]
    expected = stem + ".generated.h"
    includes = [d for d in directives if re.match(r"#\s*include\b", d.text)]
    found = [d for d in includes if re.search(r'["</]' + re.escape(expected) + r'[">]', d.text)]
    first_line = min(r.marker_line for r in info.records + info.enums)
    if not found:
        raise HeaderError(first_line, 'reflected header must include "%s"' % expected)
    include = found[0]
    info.generated_include_line = include.line
    later = [d for d in includes if d.line > include.line]
    if later:
        raise HeaderError(later[0].line, '"%s" must be the last include' % expected)
    if first_line < include.line:
        raise HeaderError(include.line, '"%s" must be included before the first reflected '
                          'declaration' % expected)


class _Parser:
    def __init__(self, tokens, info):
        self.tokens = tokens
        self.info = info
        self.pos = 0
        self.interface_names = set()

    # --- token helpers ---

    def peek(self, offset=0):
        index = self.pos + offset
        return self.tokens[index] if index < len(self.tokens) else None

    def last_line(self):
        return self.tokens[-1].line if self.tokens else 1

    def line_here(self):
        token = self.peek()
        return token.line if token else self.last_line()

    def expect_punct(self, text, what):
        token = self.peek()
        if token is None or not token.is_punct(text):
            found = "end of file" if token is None else "'%s'" % token.text
            raise HeaderError(self.line_here(), "expected '%s' %s, found %s" % (text, what, found))
        self.pos += 1
        return token

    def expect_ident(self, what):
        token = self.peek()
        if token is None or token.kind != IDENT:
            found = "end of file" if token is None else "'%s'" % token.text
            raise HeaderError(self.line_here(), "expected %s, found %s" % (what, found))
        self.pos += 1
        return token

    def balanced_group(self, what):
        """Consumes '(' ... ')' (or [], {}) and returns the tokens inside."""
        opener = self.peek()
        closers = {"(": ")", "[": "]", "{": "}"}
        if opener is None or opener.kind != PUNCT or opener.text not in closers:
            raise HeaderError(self.line_here(), "expected '(' after %s" % what)
        stack = []
        start = self.pos
        while self.pos < len(self.tokens):
            token = self.tokens[self.pos]
            self.pos += 1
            if token.kind == PUNCT:
                if token.text in closers:
                    stack.append(closers[token.text])
                elif token.text in (")", "]", "}"):
                    if not stack or stack[-1] != token.text:
                        raise HeaderError(token.line, "unbalanced '%s' in %s" % (token.text, what))
                    stack.pop()
                    if not stack:
                        return self.tokens[start + 1:self.pos - 1]
        raise HeaderError(opener.line, "unclosed '%s' in %s" % (opener.text, what))

    # --- top level ---

    def parse(self):
        depth = 0
        while self.pos < len(self.tokens):
            token = self.peek()
            if token.kind == IDENT:
                if token.text in TYPE_MARKERS:
                    if depth:
                        raise HeaderError(token.line, "%s must be declared at global scope"
                                          % token.text)
                    self.parse_type(token)
                    continue
                if token.text in MEMBER_MARKERS:
                    raise HeaderError(token.line, "%s outside a reflected class or struct"
                                      % token.text)
                if token.text in BODY_MACROS:
                    raise HeaderError(token.line, "%s outside a reflected class or struct"
                                      % token.text)
                if token.text in ("class", "struct") and self.is_native_interface_head():
                    self.parse_native_interface()
                    continue
            elif token.is_punct("{"):
                depth += 1
            elif token.is_punct("}"):
                depth -= 1
                if depth < 0:
                    raise HeaderError(token.line, "unbalanced '}'")
            self.pos += 1
        if depth:
            raise HeaderError(self.last_line(), "unbalanced '{' at end of file")

    def parse_type(self, marker):
        self.pos += 1
        specifiers = parse_specifiers(self.balanced_group(marker.text), marker.line, marker.text)
        if marker.text == "UENUM":
            self.info.enums.append(self.parse_enum(marker, specifiers))
        elif marker.text == "USTRUCT":
            self.info.records.append(self.parse_record("struct", marker, specifiers))
        else:
            kind = "interface" if marker.text == "UINTERFACE" else "class"
            record = self.parse_record(kind, marker, specifiers)
            self.info.records.append(record)
            if kind == "interface":
                self.interface_names.add("I" + record.cpp_name[1:])

    # --- classes and structs ---

    def parse_head_name(self, keyword_token):
        """Skips attributes and an *_API macro; returns the name token of a class head."""
        while True:
            token = self.peek()
            if token is not None and token.is_ident("alignas"):
                self.pos += 1
                self.balanced_group("alignas")
                continue
            if token is not None and token.is_punct("[") and self.peek(1) is not None \
                    and self.peek(1).is_punct("["):
                self.balanced_group("attribute")
                continue
            break
        name = self.expect_ident("a type name after '%s'" % keyword_token.text)
        following = self.peek()
        if _API_MACRO.match(name.text) and following is not None and following.kind == IDENT \
                and following.text != "final":
            name = self.expect_ident("a type name")
        return name

    def parse_record(self, kind, marker, specifiers):
        keyword = self.peek()
        wanted = ("struct",) if kind == "struct" else ("class",)
        if keyword is None or keyword.kind != IDENT or keyword.text not in wanted:
            raise HeaderError(self.line_here(), "expected '%s' after %s" % (wanted[0], marker.text))
        self.pos += 1
        name = self.parse_head_name(keyword)
        record = Record(kind, name.text, name.line, specifiers, marker.line)
        prefixes = "F" if kind == "struct" else "UA"
        if name.text[0] not in prefixes or len(name.text) < 2:
            raise HeaderError(name.line, "%s name '%s' must begin with %s" % (
                marker.text, name.text, " or ".join(prefixes)))
        if self.peek() is not None and self.peek().is_ident("final"):
            self.pos += 1
        token = self.peek()
        if token is not None and token.is_punct(";"):
            raise HeaderError(token.line, "%s must be followed by a definition, not a declaration"
                              % marker.text)
        if token is not None and token.is_punct(":"):
            self.pos += 1
            bases = self.parse_base_list(record)
            record.super_name = bases[0]
            record.interfaces = [b for b in bases[1:] if b.startswith("I")]
        elif kind != "struct":
            raise HeaderError(name.line, "class '%s' must derive from a UObject class" % name.text)
        if self.peek() is None or not self.peek().is_punct("{"):
            raise HeaderError(self.line_here(), "expected '{' to open '%s'" % name.text)
        body = self.balanced_group(name.text)
        self.expect_punct(";", "after the definition of '%s'" % name.text)
        self.parse_body(record, body)
        if record.body_line is None:
            raise HeaderError(record.line, "'%s' has no GENERATED_BODY()" % name.text)
        return record

    def parse_base_list(self, record):
        bases = []
        current = []
        angle = 0
        while True:
            token = self.peek()
            if token is None:
                raise HeaderError(record.line, "unterminated base list of '%s'" % record.cpp_name)
            if angle == 0 and (token.is_punct("{") or token.is_punct(",")):
                words = [t for t in current
                         if not t.is_ident("public") and not t.is_ident("protected")
                         and not t.is_ident("private") and not t.is_ident("virtual")]
                if not words:
                    raise HeaderError(token.line, "missing base class name of '%s'"
                                      % record.cpp_name)
                bases.append(join_tokens(words))
                current = []
                if token.is_punct("{"):
                    return bases
                self.pos += 1
                continue
            if token.is_punct("<"):
                angle += 1
            elif token.is_punct(">"):
                angle -= 1
            current.append(token)
            self.pos += 1

    def parse_body(self, owner, body):
        index = 0
        depth = 0
        while index < len(body):
            token = body[index]
            if token.kind == PUNCT:
                if token.text == "{":
                    depth += 1
                elif token.text == "}":
                    depth -= 1
                index += 1
                continue
            if token.kind != IDENT:
                index += 1
                continue
            if token.text in TYPE_MARKERS:
                raise HeaderError(token.line, "%s cannot be nested inside '%s'"
                                  % (token.text, owner.cpp_name))
            if token.text in BODY_MACROS:
                if depth:
                    raise HeaderError(token.line, "%s inside a nested scope of '%s'"
                                      % (token.text, owner.cpp_name))
                if owner.body_line is not None:
                    raise HeaderError(token.line, "'%s' has more than one %s"
                                      % (owner.cpp_name, token.text))
                if index + 2 >= len(body) or not body[index + 1].is_punct("(") \
                        or not body[index + 2].is_punct(")"):
                    raise HeaderError(token.line, "expected '()' after %s" % token.text)
                owner.body_line = token.line
                owner.body_macro = token.text
                index += 3
                continue
            if token.text in MEMBER_MARKERS:
                if isinstance(owner, NativeInterface) or owner.kind == "interface":
                    # Interfaces are reflected as classes only: a UFUNCTION there could be
                    # neither called by name nor bound, so it is refused rather than dropped.
                    raise HeaderError(token.line, "%s is not supported in interface '%s'; "
                                      "declare a plain virtual function instead"
                                      % (token.text, owner.cpp_name))
                if depth:
                    raise HeaderError(token.line, "%s inside a nested scope of '%s'"
                                      % (token.text, owner.cpp_name))
                if token.text == "UFUNCTION" and owner.kind == "struct":
                    raise HeaderError(token.line, "UFUNCTION is not allowed in struct '%s'"
                                      % owner.cpp_name)
                index = self.parse_member(owner, body, index)
                continue
            index += 1

    def parse_member(self, owner, body, index):
        marker = body[index]
        sub = _Parser(body, self.info)
        sub.pos = index + 1
        specifiers = parse_specifiers(sub.balanced_group(marker.text), marker.line, marker.text)
        decl_start = sub.pos
        end, has_body = _find_declaration_end(body, decl_start, marker)
        decl = body[decl_start:end]
        if not decl:
            raise HeaderError(marker.line, "expected a declaration after %s" % marker.text)
        if marker.text == "UPROPERTY":
            owner.properties.append(parse_property(decl, marker, specifiers))
        else:
            function = parse_function(decl, marker, specifiers)
            function.has_body = has_body
            _check_event(function)
            owner.functions.append(function)
        return end + 1

    # --- interfaces' native classes ---

    def is_native_interface_head(self):
        following = self.peek(1)
        if following is None or following.kind != IDENT:
            return False
        name = following.text
        if _API_MACRO.match(name) and self.peek(2) is not None:
            name = self.peek(2).text
        return name in self.interface_names

    def parse_native_interface(self):
        keyword = self.peek()
        self.pos += 1
        name = self.parse_head_name(keyword)
        native = NativeInterface(name.text, name.line, "U" + name.text[1:])
        while self.peek() is not None and not self.peek().is_punct("{") \
                and not self.peek().is_punct(";"):
            self.pos += 1
        if self.peek() is None or self.peek().is_punct(";"):
            return  # a forward declaration
        body = self.balanced_group(name.text)
        self.parse_body(native, body)
        if native.body_line is None:
            raise HeaderError(native.line, "'%s' has no GENERATED_BODY()" % name.text)
        self.info.interfaces.append(native)

    # --- enums ---

    def parse_enum(self, marker, specifiers):
        token = self.peek()
        if token is not None and token.is_ident("namespace"):
            self.pos += 1
            name = self.expect_ident("a namespace name")
            self.expect_punct("{", "to open namespace '%s'" % name.text)
            keyword = self.expect_ident("'enum' inside namespace '%s'" % name.text)
            if keyword.text != "enum":
                raise HeaderError(keyword.line, "expected 'enum' inside namespace '%s'" % name.text)
            inner = self.expect_ident("the enum's name inside namespace '%s'" % name.text)
            enum = Enum(name.text, name.line, specifiers, Enum.NAMESPACED,
                        "%s::%s" % (name.text, inner.text), marker.line)
            self.skip_underlying_type()
            self.parse_enumerators(enum)
            self.expect_punct(";", "after the enum")
            self.expect_punct("}", "to close namespace '%s'" % name.text)
            if self.peek() is not None and self.peek().is_punct(";"):
                self.pos += 1
            return enum
        if token is None or not token.is_ident("enum"):
            raise HeaderError(self.line_here(), "expected 'enum' after UENUM")
        self.pos += 1
        form = Enum.REGULAR
        if self.peek() is not None and (self.peek().is_ident("class")
                                        or self.peek().is_ident("struct")):
            self.pos += 1
            form = Enum.ENUM_CLASS
        name = self.expect_ident("the enum's name")
        enum = Enum(name.text, name.line, specifiers, form, name.text, marker.line)
        self.skip_underlying_type()
        if self.peek() is not None and self.peek().is_punct(";"):
            raise HeaderError(name.line, "UENUM must be followed by a definition, "
                              "not a declaration")
        self.parse_enumerators(enum)
        self.expect_punct(";", "after the enum '%s'" % name.text)
        return enum

    def skip_underlying_type(self):
        if self.peek() is not None and self.peek().is_punct(":"):
            self.pos += 1
            while self.peek() is not None and not self.peek().is_punct("{") \
                    and not self.peek().is_punct(";"):
                self.pos += 1

    def parse_enumerators(self, enum):
        if self.peek() is None or not self.peek().is_punct("{"):
            raise HeaderError(self.line_here(), "expected '{' to open enum '%s'" % enum.name)
        body = self.balanced_group(enum.name)
        index = 0
        seen = set()
        while index < len(body):
            token = body[index]
            if token.kind != IDENT or token.text in ("UMETA",):
                raise HeaderError(token.line, "expected an enumerator name in '%s', found '%s'"
                                  % (enum.name, token.text))
            if token.text in seen:
                raise HeaderError(token.line, "enumerator '%s' appears twice in '%s'"
                                  % (token.text, enum.name))
            seen.add(token.text)
            index += 1
            meta = []
            depth = 0
            previous = token
            while index < len(body):
                current = body[index]
                if depth == 0 and current.kind == IDENT and current.text != "UMETA" \
                        and previous.kind in (IDENT, NUMBER):
                    raise HeaderError(current.line, "expected ',' after enumerator '%s'"
                                      % token.text)
                previous = current
                if current.kind == PUNCT and current.text in "([{":
                    depth += 1
                elif current.kind == PUNCT and current.text in ")]}":
                    depth -= 1
                elif depth == 0 and current.is_ident("UMETA"):
                    sub = _Parser(body, self.info)
                    sub.pos = index + 1
                    group = sub.balanced_group("UMETA")
                    meta = parse_specifiers(group, current.line).items
                    index = sub.pos
                    continue
                elif depth == 0 and current.is_punct(","):
                    index += 1
                    break
                index += 1
            enum.entries.append(EnumEntry(token.text, token.line, meta))
        if not enum.entries:
            raise HeaderError(enum.line, "enum '%s' has no enumerators" % enum.name)


# --- specifier lists ---

def parse_specifiers(tokens, line, marker=None):
    """UCLASS(Blueprintable, Category="A|B", meta=(DisplayName="X", Hidden), Config=Game).

    With a marker, each specifier outside meta=(...) must be one that marker knows."""
    result = SpecifierList()
    for item in _split_top_level(tokens, line):
        key, value, group = _split_item(item, line)
        if marker is not None and key.lower() != "meta" and not is_known(marker, key):
            raise HeaderError(item[0].line, "unknown %s specifier '%s'" % (marker, key))
        if key.lower() == "meta":
            if group is None:
                raise HeaderError(item[0].line, "meta must be followed by '=(...)'")
            for meta_item in _split_top_level(group, line):
                meta_key, meta_value, meta_group = _split_item(meta_item, line)
                if meta_group is not None:
                    meta_value = _literal_body_of_text(join_tokens(meta_group))
                result.meta.append(Specifier(meta_key, meta_value if meta_value is not None
                                             else ""))
            continue
        if group is not None:
            value = _literal_body_of_text(join_tokens(group))
        result.items.append(Specifier(key, value))
        if key in _COPIED_TO_META and value is not None:
            result.meta.append(Specifier(key, value))
    return result


def _split_top_level(tokens, line):
    items = []
    current = []
    depth = 0
    for token in tokens:
        if token.kind == PUNCT and token.text in "([{":
            depth += 1
        elif token.kind == PUNCT and token.text in ")]}":
            depth -= 1
        if depth == 0 and token.is_punct(","):
            if not current:
                raise HeaderError(token.line, "empty item in specifier list")
            items.append(current)
            current = []
            continue
        current.append(token)
    if current:
        items.append(current)
    elif items:
        raise HeaderError(tokens[-1].line, "trailing ',' in specifier list")
    return items


def _split_item(item, line):
    """Returns (key, literal body of the value or None, tokens of a '(...)' value or None)."""
    head = item[0]
    if head.kind != IDENT:
        raise HeaderError(head.line, "expected a specifier name, found '%s'" % head.text)
    if len(item) == 1:
        return head.text, None, None
    if not item[1].is_punct("="):
        raise HeaderError(item[1].line, "expected '=' after specifier '%s', found '%s'"
                          % (head.text, item[1].text))
    rest = item[2:]
    if not rest:
        raise HeaderError(item[1].line, "missing value for specifier '%s'" % head.text)
    if rest[0].is_punct("("):
        if not rest[-1].is_punct(")"):
            raise HeaderError(rest[-1].line, "unexpected '%s' after the value of '%s'"
                              % (rest[-1].text, head.text))
        return head.text, None, rest[1:-1]
    if all(t.kind == STRING for t in rest):
        return head.text, "".join(_string_body(t) for t in rest), None
    for token in rest:
        if token.kind == STRING:
            raise HeaderError(token.line, "unexpected string in the value of '%s'" % head.text)
        if token.kind not in (IDENT, NUMBER) and token.text not in ("-", "+", ".", "::", "|"):
            raise HeaderError(token.line, "unexpected '%s' in the value of '%s'"
                              % (token.text, head.text))
    return head.text, _literal_body_of_text(join_tokens(rest)), None


def _string_body(token):
    text = token.text
    if not text.startswith('"'):
        raise HeaderError(token.line, "only plain string literals are allowed in specifiers")
    return text[1:-1]


def _literal_body_of_text(text):
    return text.replace("\\", "\\\\").replace('"', '\\"')


# --- members ---

def _find_declaration_end(body, start, marker):
    """Index of the ';' or closing '}' that ends the declaration at body[start]."""
    depth = 0
    index = start
    while index < len(body):
        token = body[index]
        if token.kind == PUNCT:
            if token.text in "([":
                depth += 1
            elif token.text in ")]":
                depth -= 1
            elif token.text == "{":
                if depth == 0 and marker.text == "UFUNCTION" and index > start \
                        and _is_function_body_start(body, start, index):
                    close = _matching_brace(body, index, marker)
                    return close, True
                depth += 1
            elif token.text == "}":
                depth -= 1
                if depth < 0:
                    break
            elif token.text == ";" and depth == 0:
                return index, False
        elif depth == 0 and token.kind == IDENT and token.text in MEMBER_MARKERS + BODY_MACROS:
            break
        index += 1
    raise HeaderError(marker.line, "expected ';' to end the declaration after %s" % marker.text)


def _is_function_body_start(body, start, brace):
    # A '{' after the parameter list's ')' (and its qualifiers) opens the body.
    return any(t.is_punct(")") for t in body[start:brace])


def _matching_brace(body, open_index, marker):
    depth = 0
    for index in range(open_index, len(body)):
        if body[index].is_punct("{"):
            depth += 1
        elif body[index].is_punct("}"):
            depth -= 1
            if depth == 0:
                return index
    raise HeaderError(marker.line, "unclosed function body after %s" % marker.text)


def parse_property(decl, marker, specifiers):
    tokens = list(decl)
    while tokens and tokens[0].kind == IDENT and tokens[0].text in ("mutable",):
        tokens.pop(0)
    if tokens and tokens[0].is_ident("static"):
        raise HeaderError(tokens[0].line, "static variables cannot be UPROPERTYs")
    angle = 0
    paren = 0
    split = len(tokens)
    array_dim = None
    for index, token in enumerate(tokens):
        if token.kind != PUNCT:
            continue
        if token.text == "<":
            angle += 1
        elif token.text == ">":
            angle -= 1
        elif token.text in "(":
            paren += 1
            if paren == 1 and angle == 0 and index > 0 and tokens[index - 1].kind == IDENT \
                    and index > 1:
                raise HeaderError(token.line, "UPROPERTY cannot be used on a function; "
                                  "use UFUNCTION")
        elif token.text == ")":
            paren -= 1
        elif angle == 0 and paren == 0:
            if token.text == ",":
                raise HeaderError(token.line, "only one variable may be declared per UPROPERTY")
            if token.text == ":":
                raise HeaderError(token.line, "bit-field UPROPERTYs are not supported; "
                                  "use bool")
            if token.text in ("=", "{", "["):
                split = index
                break
    declarator = tokens[:split]
    if paren or angle:
        raise HeaderError(marker.line, "unbalanced brackets in UPROPERTY declaration")
    if len(declarator) < 2 or declarator[-1].kind != IDENT:
        raise HeaderError(marker.line, "expected a type and a variable name after UPROPERTY")
    name = declarator[-1]
    type_tokens = declarator[:-1]
    if type_tokens[-1].is_punct("::"):
        raise HeaderError(name.line, "expected a variable name after UPROPERTY")
    prop = Property(name.text, join_tokens(type_tokens), name.line, specifiers)
    rest = tokens[split:]
    if rest and rest[0].is_punct("["):
        close = _close_index(rest, 0, "[", "]")
        prop.array_dim = join_tokens(rest[1:close])
        if not prop.array_dim:
            raise HeaderError(rest[0].line, "array UPROPERTY needs a size")
        rest = rest[close + 1:]
    if rest:
        if rest[0].is_punct("="):
            init = rest[1:]
            if not init:
                raise HeaderError(rest[0].line, "missing default value after '='")
        elif rest[0].is_punct("{"):
            close = _close_index(rest, 0, "{", "}")
            init = rest[:close + 1]
            if close + 1 < len(rest):
                following = rest[close + 1]
                if following.is_punct(","):
                    raise HeaderError(following.line,
                                      "only one variable may be declared per UPROPERTY")
                raise HeaderError(following.line, "unexpected '%s' after the default value"
                                  % following.text)
        else:
            raise HeaderError(rest[0].line, "unexpected '%s' in UPROPERTY declaration"
                              % rest[0].text)
        _check_single_declarator(init)
        prop.default_text = join_tokens(init)
    return prop


def _close_index(tokens, open_index, opener, closer):
    depth = 0
    for index in range(open_index, len(tokens)):
        if tokens[index].is_punct(opener):
            depth += 1
        elif tokens[index].is_punct(closer):
            depth -= 1
            if depth == 0:
                return index
    raise HeaderError(tokens[open_index].line, "unclosed '%s'" % opener)


def _check_single_declarator(init):
    """'int32 A = 1, B = 2;' declares two variables; a comma inside brackets does not."""
    depth = 0
    for index, token in enumerate(init):
        if token.kind == PUNCT and token.text in "([{":
            depth += 1
        elif token.kind == PUNCT and token.text in ")]}":
            depth -= 1
        elif depth == 0 and token.is_punct(",") and index + 1 < len(init) \
                and init[index + 1].kind == IDENT:
            after = init[index + 2] if index + 2 < len(init) else None
            if after is None or (after.kind == PUNCT and after.text in ("=", "{", "[", ",")):
                raise HeaderError(token.line, "only one variable may be declared per UPROPERTY")


def parse_function(decl, marker, specifiers):
    tokens = list(decl)
    angle = 0
    open_index = None
    index = 0
    while index < len(tokens):
        token = tokens[index]
        if token.is_ident("UPARAM") and index + 1 < len(tokens) \
                and tokens[index + 1].is_punct("("):
            index = _close_index(tokens, index + 1, "(", ")") + 1  # on the return type
            continue
        if token.is_punct("<"):
            angle += 1
        elif token.is_punct(">"):
            angle -= 1
        elif token.is_punct("(") and angle == 0:
            open_index = index
            break
        index += 1
    if open_index is None or open_index == 0 or tokens[open_index - 1].kind != IDENT:
        raise HeaderError(marker.line, "expected a function declaration after UFUNCTION")
    name = tokens[open_index - 1]
    head, return_specifiers = _strip_uparam(tokens[:open_index - 1])
    is_static = is_virtual = False
    while head:
        first = head[0]
        if first.kind == IDENT and (first.text in _FUNCTION_PREFIXES or _API_MACRO.match(first.text)):
            is_static |= first.text == "static"
            is_virtual |= first.text == "virtual"
            head.pop(0)
        elif first.is_punct("[") and len(head) > 1 and head[1].is_punct("["):
            close = _close_index(head, 0, "[", "]")
            head = head[close + 1:]
        else:
            break
    if not head:
        raise HeaderError(name.line, "UFUNCTION '%s' needs a return type "
                          "(constructors and destructors cannot be UFUNCTIONs)" % name.text)
    if name.text.startswith("operator") or (head and head[-1].is_punct("~")):
        raise HeaderError(name.line, "'%s' cannot be a UFUNCTION" % name.text)
    function = Function(name.text, join_tokens(head), name.line, specifiers)
    function.return_specifiers = return_specifiers
    function.is_static = is_static
    function.is_virtual = is_virtual
    close = _close_index(tokens, open_index, "(", ")")
    function.parameters = parse_parameters(tokens[open_index + 1:close], name)
    trailing = tokens[close + 1:]
    index = 0
    while index < len(trailing):
        token = trailing[index]
        if token.is_ident("const"):
            function.is_const = True
        elif token.is_ident("override"):
            function.is_override = True
        elif token.is_ident("final"):
            pass
        elif token.is_ident("noexcept"):
            function.is_noexcept = True
        elif token.is_punct("=") and index + 1 < len(trailing) and trailing[index + 1].text in (
                "0", "default", "delete"):
            index += 1
        elif token.is_ident("PURE_VIRTUAL"):
            break
        elif token.is_punct("{"):
            break
        elif token.is_punct("->"):
            raise HeaderError(token.line, "trailing return types are not supported on UFUNCTIONs")
        elif token.is_punct("&") or token.is_punct("&&"):
            raise HeaderError(token.line, "reference-qualified UFUNCTIONs are not supported")
        else:
            raise HeaderError(token.line, "unexpected '%s' after the parameters of '%s'"
                              % (token.text, name.text))
        index += 1
    function.is_virtual |= function.is_override
    return function


def parse_parameters(tokens, name):
    if not tokens or (len(tokens) == 1 and tokens[0].is_ident("void")):
        return []
    parameters = []
    current = []
    depth = 0
    angle = 0
    groups = []
    for token in tokens:
        if token.kind == PUNCT and token.text in "([{":
            depth += 1
        elif token.kind == PUNCT and token.text in ")]}":
            depth -= 1
        elif token.is_punct("<") and depth == 0:
            angle += 1
        elif token.is_punct(">") and depth == 0:
            angle -= 1
        if token.is_punct(",") and depth == 0 and angle <= 0:
            groups.append(current)
            current = []
            angle = 0
            continue
        current.append(token)
    groups.append(current)
    for group in groups:
        group, specifiers = _strip_uparam(group)
        if not group:
            raise HeaderError(name.line, "empty parameter in '%s'" % name.text)
        if group[0].is_punct("..."):
            raise HeaderError(group[0].line, "variadic UFUNCTIONs are not supported")
        default = None
        for index, token in enumerate(group):
            if token.is_punct("="):
                default = join_tokens(group[index + 1:])
                group = group[:index]
                if not default:
                    raise HeaderError(token.line, "missing default value in '%s'" % name.text)
                break
        if group and group[-1].is_punct("]"):
            raise HeaderError(group[-1].line, "array parameters are not supported in UFUNCTIONs")
        param_name = None
        last = group[-1] if group else None
        if len(group) >= 2 and last.kind == IDENT and last.text not in _TYPE_WORDS \
                and not group[-2].is_punct("::"):
            param_name = last.text
            group = group[:-1]
        if not group:
            raise HeaderError(name.line, "missing parameter type in '%s'" % name.text)
        parameters.append(Parameter(join_tokens(group), param_name, default, specifiers))
    return parameters


def _strip_uparam(tokens):
    """The tokens without their UPARAM(...), and the specifiers of that UPARAM."""
    out = []
    specifiers = SpecifierList()
    index = 0
    while index < len(tokens):
        token = tokens[index]
        if token.is_ident("UPARAM"):
            if index + 1 >= len(tokens) or not tokens[index + 1].is_punct("("):
                raise HeaderError(token.line, "expected '(' after UPARAM")
            close = _close_index(tokens, index + 1, "(", ")")
            found = parse_specifiers(tokens[index + 2:close], token.line, "UPARAM")
            specifiers.items.extend(found.items)
            specifiers.meta.extend(found.meta)
            index = close + 1
            continue
        out.append(token)
        index += 1
    return out, specifiers


def _check_event(function):
    native = function.is_native_event
    implementable = function.is_implementable_event
    if native and implementable:
        raise HeaderError(function.line, "'%s' cannot be both BlueprintNativeEvent and "
                          "BlueprintImplementableEvent" % function.name)
    if not (native or implementable):
        return
    kind = "BlueprintNativeEvent" if native else "BlueprintImplementableEvent"
    if function.is_static:
        raise HeaderError(function.line, "%s '%s' cannot be static" % (kind, function.name))
    if function.is_virtual:
        raise HeaderError(function.line, "%s '%s' must not be virtual; override %s_Implementation"
                          % (kind, function.name, function.name)
                          if native else "%s '%s' must not be virtual" % (kind, function.name))
    if function.has_body:
        raise HeaderError(function.line, "%s '%s' must not have a body; its body is generated"
                          % (kind, function.name))
    if implementable and function.return_type.rstrip().endswith("&"):
        raise HeaderError(function.line, "BlueprintImplementableEvent '%s' cannot return a "
                          "reference" % function.name)
