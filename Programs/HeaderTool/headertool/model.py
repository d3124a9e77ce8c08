"""What the parser finds in a header: the reflected types and their members."""


class Specifier:
    """One item of a UCLASS/UPROPERTY/... list: a key and an optional value.

    The value is kept as the body of a C string literal (escapes as written), so that the
    generator can put it between quotes unchanged.
    """

    def __init__(self, key, value=None):
        self.key = key
        self.value = value

    def __repr__(self):
        return "%s=%r" % (self.key, self.value) if self.value is not None else self.key


class SpecifierList:
    """Specifiers in order, and the metadata from meta=(...) (plus the keys the engine copies)."""

    def __init__(self):
        self.items = []
        self.meta = []

    def has(self, key):
        return any(item.key.lower() == key.lower() for item in self.items)

    def get(self, key):
        for item in self.items:
            if item.key.lower() == key.lower():
                return item.value
        return None


class Property:
    def __init__(self, name, type_text, line, specifiers):
        self.name = name
        self.type_text = type_text
        self.line = line
        self.specifiers = specifiers
        self.array_dim = None
        self.default_text = None


class Parameter:
    def __init__(self, type_text, name, default_text, specifiers=None):
        self.type_text = type_text
        self.name = name
        self.default_text = default_text
        # From UPARAM(...): DisplayName and meta=(...) become the parameter's metadata.
        self.specifiers = specifiers or SpecifierList()


class Function:
    def __init__(self, name, return_type, line, specifiers):
        self.name = name
        self.return_type = return_type
        self.line = line
        self.specifiers = specifiers
        self.parameters = []
        # UPARAM(...) on the return value.
        self.return_specifiers = SpecifierList()
        self.is_static = False
        self.is_virtual = False
        self.is_const = False
        self.is_override = False
        self.is_noexcept = False
        self.has_body = False

    @property
    def is_native_event(self):
        return self.specifiers.has("BlueprintNativeEvent")

    @property
    def is_implementable_event(self):
        return self.specifiers.has("BlueprintImplementableEvent")


class Record:
    """A UCLASS, UINTERFACE or USTRUCT."""

    def __init__(self, kind, cpp_name, line, specifiers, marker_line):
        self.kind = kind  # "class", "interface" or "struct"
        self.cpp_name = cpp_name
        self.line = line
        self.marker_line = marker_line
        self.specifiers = specifiers
        self.super_name = None
        self.interfaces = []
        self.body_line = None
        self.body_macro = None
        self.properties = []
        self.functions = []

    @property
    def reflected_name(self):
        # The engine drops the one-letter prefix: UFoo is "Foo", AFoo is "Foo", FBar is "Bar".
        return self.cpp_name[1:]


class NativeInterface:
    """The I-class that goes with a UINTERFACE."""

    def __init__(self, cpp_name, line, uclass_name):
        self.cpp_name = cpp_name
        self.line = line
        self.uclass_name = uclass_name
        self.body_line = None
        self.body_macro = None


class EnumEntry:
    def __init__(self, name, line, meta):
        self.name = name
        self.line = line
        self.meta = meta


class Enum:
    REGULAR = "Regular"
    NAMESPACED = "Namespaced"
    ENUM_CLASS = "EnumClass"

    def __init__(self, name, line, specifiers, form, cpp_type, marker_line):
        self.name = name
        self.line = line
        self.marker_line = marker_line
        self.specifiers = specifiers
        self.form = form
        self.cpp_type = cpp_type
        self.entries = []


class HeaderInfo:
    def __init__(self, path):
        self.path = path
        self.records = []
        self.interfaces = []
        self.enums = []
        self.generated_include_line = None

    @property
    def is_empty(self):
        return not (self.records or self.enums or self.interfaces)
