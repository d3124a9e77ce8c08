// The module registry: loading starts a module once, unloading shuts it down, in reverse order
// at shut-down.

#include "Logging/LogCapture.h"
#include "Modules/ModuleManager.h"

#include <gtest/gtest.h>

namespace
{
// Records each startup and shutdown in order; each test resets it before it loads anything.
TArray<FString> GEvents;

class FFirstTestModule : public IModuleInterface
{
public:
    void StartupModule() override { GEvents.Add(TEXT("First up")); }
    void ShutdownModule() override { GEvents.Add(TEXT("First down")); }
};

class FSecondTestModule : public IModuleInterface
{
public:
    void StartupModule() override { GEvents.Add(TEXT("Second up")); }
    void ShutdownModule() override { GEvents.Add(TEXT("Second down")); }
};
} // namespace

// Registers each class under the module name that the tests load by.
IMPLEMENT_MODULE(FFirstTestModule, FirstTestModule)
IMPLEMENT_MODULE(FSecondTestModule, SecondTestModule)

TEST(ModuleManagerTest, LoadStartsOnceAndUnloadShutsDown)
{
    GEvents.Reset();
    FModuleManager& Modules = FModuleManager::Get();
    IModuleInterface* First = Modules.LoadModule(TEXT("FirstTestModule"));
    ASSERT_NE(First, nullptr);
    // The lookup ignores case, so the lowercase name finds the module already loaded.
    EXPECT_EQ(Modules.LoadModule(TEXT("firsttestmodule")), First) << "already loaded: the same object, no second start";
    EXPECT_TRUE(Modules.IsModuleLoaded(TEXT("FirstTestModule")));
    // LoadModuleChecked returns a typed reference to the same object.
    EXPECT_EQ(&Modules.LoadModuleChecked<FFirstTestModule>(TEXT("FirstTestModule")), First);

    EXPECT_TRUE(Modules.UnloadModule(TEXT("FirstTestModule")));
    // Once unloaded, a second unload finds nothing to unload and returns false.
    EXPECT_FALSE(Modules.UnloadModule(TEXT("FirstTestModule")));
    EXPECT_FALSE(Modules.IsModuleLoaded(TEXT("FirstTestModule")));
    EXPECT_EQ(GEvents, (TArray<FString>{TEXT("First up"), TEXT("First down")}));
}

TEST(ModuleManagerTest, ShutdownUnloadsTheLastLoadedFirst)
{
    GEvents.Reset();
    FModuleManager& Modules = FModuleManager::Get();
    ASSERT_NE(Modules.LoadModule(TEXT("FirstTestModule")), nullptr);
    ASSERT_NE(Modules.LoadModule(TEXT("SecondTestModule")), nullptr);
    // Unloads in reverse load order, so Second shuts down before First.
    Modules.UnloadModulesAtShutdown();
    EXPECT_EQ(GEvents, (TArray<FString>{TEXT("First up"), TEXT("Second up"), TEXT("Second down"), TEXT("First down")}));
    EXPECT_FALSE(Modules.IsModuleLoaded(TEXT("SecondTestModule")));
}

TEST(ModuleManagerTest, UnknownAndTwiceRegisteredModulesAreReported)
{
    FLogCapture Capture;
    EXPECT_EQ(FModuleManager::Get().LoadModule(TEXT("NoSuchModule")), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("no module named NoSuchModule")));

    // A second initializer under a name already taken is logged and not used.
    FModuleManager::RegisterModuleInitializer(TEXT("FirstTestModule"), []() -> IModuleInterface* { return nullptr; });
    EXPECT_TRUE(Capture.Contains(TEXT("registered twice")));
    // The first registration still makes the module.
    GEvents.Reset();
    EXPECT_NE(FModuleManager::Get().LoadModule(TEXT("FirstTestModule")), nullptr);
    FModuleManager::Get().UnloadModule(TEXT("FirstTestModule"));
    // Only one startup and one shutdown show up, so the null-returning initializer was never
    // called.
    EXPECT_EQ(GEvents, (TArray<FString>{TEXT("First up"), TEXT("First down")}));
}
