#pragma once

#include <string>

/** What stands in the way of running the file a program name leads to. */
enum class EProgramFault : unsigned char
{
    /** Nothing: the file can be run. */
    None,
    /** Nothing by that name: on none of the PATH's folders, or no such file at the path. */
    NotFound,
    /** A folder on the way to the file is missing, or is a file. */
    NoSuchFolder,
    /** The name leads to a folder. */
    IsFolder,
    /** The file may not be executed by this process, or is no regular file. */
    NotExecutable,
    /** A folder on the way may not be searched by this process. */
    AccessDenied,
    /** Another error of the file system, kept in Errno. */
    Other,
};

/**
 * Where a program name leads, by the rules CreateProcessW starts programs by (it runs the file this
 * finds, so the two always agree): a name holding a slash is a path, a relative one taken from the
 * working directory; any other name is looked for in the folders of this process's PATH in order
 * (the system's default folders when PATH is unset, the working directory for an empty entry), and
 * the first regular file there that this process may execute is the one. Whatever else is there
 * by that name (a folder, a file that may not be executed, a link that loops or leads nowhere) is
 * passed over, as sh passes it over. When no later folder holds the program, the fault given is
 * the first folder or file passed over, else the first other error (a link loop), else NotFound.
 */
struct FProgramSearch
{
    EProgramFault Fault = EProgramFault::NotFound;
    /**
     * The file to run, or the one that could not be run (for a name on the PATH, the name itself
     * when no folder holds it), as given to exec: a relative path counts from the working directory.
     */
    std::string Path;
    /** The error of the file system for Other (and the one exec gives for the other faults). */
    int Errno = 0;

    /** Looks Name up; an empty WorkingDirectory is this process's current one. */
    static FProgramSearch Find(const std::string& Name, const std::string& WorkingDirectory);

    /** Path as this process reaches it, for a search made from WorkingDirectory. */
    std::string PathSeenFrom(const std::string& WorkingDirectory) const;

    bool IsFound() const { return Fault == EProgramFault::None; }
    /**
     * Whether the name leads to something on disk (a program, or a file or folder that cannot be
     * run): false only when nothing is there by that name.
     */
    bool NamesSomething() const { return Fault != EProgramFault::NotFound && Fault != EProgramFault::NoSuchFolder; }
};
