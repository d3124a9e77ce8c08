// The host reports a failure as one: a console command nothing takes says so and ends the run
// with status 1.

#include "HostProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::string TempPath(const std::string& Name)
{
    return testing::TempDir() + "qvfailure_" + std::to_string(getpid()) + "_" + Name;
}

struct FFailedRun
{
    int Status = -1;
    std::string Output;
    std::string Errors;
};

/** One offscreen run of the host with Options, its standard error kept apart. */
FFailedRun RunHost(const std::string& Name, const std::vector<std::string>& Options)
{
    const std::string Log = TempPath(Name + ".log"), ErrorsPath = TempPath(Name + ".err");
    std::vector<std::string> Args = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$QV_ERRORS\"", QV_HOST_EXE, "--offscreen", "--plain"};
    Args.insert(Args.end(), Options.begin(), Options.end());
    FFailedRun Run;
    Run.Status = FTestProcess::Run(Args, {"QV_ERRORS=" + ErrorsPath}, Log, 600.0);
    Run.Output = FTestProcess::ReadFile(Log);
    Run.Errors = FTestProcess::ReadFile(ErrorsPath);
    std::remove(Log.c_str());
    std::remove(ErrorsPath.c_str());
    return Run;
}

} // namespace

// The commands run in their order and the run goes on past one nothing takes; that one is said
// on standard error and the run fails.
TEST(HostFailureTest, AConsoleCommandNothingTakesFailsTheRun)
{
    const FFailedRun Run = RunHost("exec", {"--exec", "qv.no.such.command", "--exec", "t.MaxFPS"});
    EXPECT_EQ(Run.Status, 1) << Run.Output << Run.Errors;
    EXPECT_NE(Run.Errors.find("Quorvin host: --exec: Command not recognized: qv.no.such.command"), std::string::npos) << Run.Errors;
    EXPECT_NE(Run.Output.find("> t.MaxFPS\nt.MaxFPS = \""), std::string::npos) << Run.Output;
    EXPECT_NE(Run.Output.find("frames shown"), std::string::npos) << Run.Output;
}
