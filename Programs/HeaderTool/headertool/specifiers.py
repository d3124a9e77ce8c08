"""The specifiers each reflection marker accepts; anything else is an error (a misspelt
specifier would otherwise be dropped without a word). Keys compare without case. Metadata
inside meta=(...) and UMETA(...) is free-form and not checked here."""

_CLASS = (
    "Abstract", "AdvancedClassDisplay", "AutoCollapseCategories", "AutoExpandCategories",
    "Blueprintable", "BlueprintType", "ClassGroup", "CollapseCategories", "Config", "Const",
    "ConversionRoot", "CustomConstructor", "DefaultConfig", "DefaultToInstanced", "DependsOn",
    "Deprecated", "DontAutoCollapseCategories", "DontCollapseCategories", "EditInlineNew",
    "GlobalUserConfig", "Hidden", "HideCategories", "HideDropdown", "HideFunctions", "MinimalAPI",
    "NonTransient", "NotBlueprintable", "NotBlueprintType", "NotEditInlineNew", "NotPlaceable",
    "PerObjectConfig", "Placeable", "ProjectUserConfig", "ShowCategories", "ShowFunctions",
    "Transient", "Within",
)
_INTERFACE = ("Blueprintable", "BlueprintType", "ConversionRoot", "MinimalAPI",
              "NotBlueprintable")
_STRUCT = ("Atomic", "Blueprintable", "BlueprintType", "Immutable", "NoExport",
           "NotBlueprintType")
_ENUM = ("BlueprintType", "Flags")
_PROPERTY = (
    "AdvancedDisplay", "AssetRegistrySearchable", "BlueprintAssignable", "BlueprintAuthorityOnly",
    "BlueprintCallable", "BlueprintGetter", "BlueprintReadOnly", "BlueprintReadWrite",
    "BlueprintSetter", "Category", "Config", "DisplayName", "DuplicateTransient", "EditAnywhere",
    "EditDefaultsOnly", "EditFixedSize", "EditInline", "EditInstanceOnly", "Export",
    "GlobalConfig", "Instanced", "Interp", "Localized", "NoClear", "NonPIEDuplicateTransient",
    "NonTransactional", "NotReplicated", "Replicated", "ReplicatedUsing", "SaveGame",
    "SimpleDisplay", "SkipSerialization", "TextExportTransient", "ToolTip", "Transient",
    "VisibleAnywhere", "VisibleDefaultsOnly", "VisibleInstanceOnly",
)
_FUNCTION = (
    "BlueprintAuthorityOnly", "BlueprintCallable", "BlueprintCosmetic", "BlueprintGetter",
    "BlueprintImplementableEvent", "BlueprintNativeEvent", "BlueprintPure", "BlueprintSetter",
    "CallInEditor", "Category", "Client", "DisplayName", "Exec", "NetMulticast", "Reliable",
    "SealedEvent", "Server", "ToolTip", "Unreliable", "WithValidation",
)
_PARAMETER = ("DisplayName", "NotReplicated", "ref", "Required")

KNOWN = {
    "UCLASS": _CLASS, "UINTERFACE": _INTERFACE, "USTRUCT": _STRUCT, "UENUM": _ENUM,
    "UPROPERTY": _PROPERTY, "UFUNCTION": _FUNCTION, "UPARAM": _PARAMETER,
}
_LOWERED = {marker: {key.lower() for key in keys} for marker, keys in KNOWN.items()}


def is_known(marker, key):
    return key.lower() in _LOWERED[marker]
